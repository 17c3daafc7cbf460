#!/usr/bin/env bash
# The movie's sockets to game servers, with the real packaged client, in a private network
# namespace: loopback up and 192.0.2.10, .11 and .12 as /32 addresses on it; the game servers
# (online_sockets_servers.py), the demo servers (nginx), Xvfb and the client all run inside, so no
# packet leaves it. The game movie (tests/movies/OnlineSocketsMovie.hx) tries each target and
# puts the outcomes into the window title.
#
# Usage: online_sockets_test.sh SOURCE_DIR BIN_DIR MOVIE. Exit code 77: skipped.
# LAUNCHER_TEST_SHOTS=/some/folder keeps the logs and a screenshot.
set -euo pipefail

if [[ ${1:-} != --inside ]]; then
    if ! unshare -n true 2>/dev/null; then
        echo "no network namespace can be made here: skipped"
        exit 77
    fi
    if ! command -v Xvfb >/dev/null || ! command -v ip >/dev/null; then
        echo "Xvfb or ip missing: skipped"
        exit 77
    fi
    exec unshare -n bash "$0" --inside "$@"
fi
shift
source_dir=$1
bin_dir=$2
movie=$3
source "$source_dir/demo/headless/drive.sh"

ip link set lo up
for host in 10 11 12; do
    ip addr add "192.0.2.$host/32" dev lo
done

work=$(mktemp -d)
chmod 755 "$work"
servers=$work/servers
games_pid=
client_pid=
cleanup() {
    if [[ -n $client_pid ]]; then
        kill "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
    fi
    if [[ -n $games_pid ]]; then
        kill "$games_pid" 2>/dev/null || true
    fi
    "$source_dir/demo/servers/servers.sh" stop "$servers" || true
    drive_stop_display
    if [[ -n ${LAUNCHER_TEST_SHOTS:-} ]]; then
        mkdir -p "$LAUNCHER_TEST_SHOTS"
        cp "$work"/*.log "$work"/*.png "$LAUNCHER_TEST_SHOTS/" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

python3 "$source_dir/tests/e2e/online_sockets_servers.py" >"$work/games.log" 2>&1 &
games_pid=$!
drive_wait_for "$work/games.log" "ready" 20 || {
    cat "$work/games.log"
    exit 1
}

port=18080
export DEMO_MOVIE=$movie
"$source_dir/demo/servers/servers.sh" start "$servers" "$port" "$bin_dir"
cp -r "$source_dir/demo/package" "$work/package"
sed -i "s/^socketTargets=.*/socketTargets=192.0.2.10:9000-9001,192.0.2.11:9200/" \
    "$work/package/config/cg.txt"
"$bin_dir/launcher-pack" "$bin_dir/Launcher" "$work/package" -o "$work/Launcher" >/dev/null

drive_start_display
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
    XDG_RUNTIME_DIR=$work LAUNCHER_MESSAGEBOX=stderr LAUNCHER_OPEN_URL=stderr \
    QTWEBENGINE_DISABLE_SANDBOX=1 DBUS_SESSION_BUS_ADDRESS=disabled: LAUNCHER_LOG=$work/client.log
export LAUNCHER_RUFFLE_DIR=$bin_dir/ruffle
mkdir -p "$HOME"
"$work/Launcher" "http://127.0.0.1:$port/serverinfo.xml" 2>"$work/client-stderr.log" &
client_pid=$!

# The window title is the package's title, "-" and what the movie sets.
if ! drive_wait_for "$LAUNCHER_LOG" "sockets policy843=" 180; then
    echo "FAILED: the movie reported no outcome"
    tail -30 "$LAUNCHER_LOG"
    exit 1
fi
drive_shot "$work/game.png"
outcome=$(grep -o "sockets policy843=.*" "$LAUNCHER_LOG" | head -1)
echo "$outcome"

failures=0
expect() { # expect DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || {
        echo "FAILED: $what"
        failures=$((failures + 1))
    }
}
has() { grep -qE -- "$1" <<<"$outcome"; }
logged() { grep -qF -- "$1" "$LAUNCHER_LOG"; }
served() { grep -qx -- "$1" "$work/games.log"; }
never_served() { ! grep -q -- "^$1 " "$work/games.log"; }

expect "192.0.2.10:9000 echoes, allowed by the policy on port 843" has " policy843=echo( |$)"
expect "192.0.2.10:9001 is refused" has " notCovered=(closed|io)( |$)"
expect "192.0.2.11:9200 echoes, allowed by its own policy" has " ownPolicy=echo( |$)"
expect "a target not in socketTargets fails" has " unlisted=(io|security)( |$)"
expect "a loopback port other than the resource port fails" has " loopback=(io|security)( |$)"
expect "the policy on port 843 allowed 9000" \
    logged "socket to 192.0.2.10:9000 allowed by the policy on port 843"
expect "9001 refused in the log" logged "socket to 192.0.2.10:9001 refused: no socket policy \
allows it (port 843: its policy does not allow port 9001; port 9001: no socket policy in the answer)"
expect "9200 allowed by its own policy" \
    logged "socket to 192.0.2.11:9200 allowed by the policy on port 9200"
expect "9000 got the movie's bytes" served "192.0.2.10:9000 data"
expect "9001 got the policy request only" served "192.0.2.10:9001 policy"
expect "9001 never got the movie's bytes" test "$(grep -c "^192.0.2.10:9001 " "$work/games.log")" = 1
expect "9002 was never reached" never_served "192.0.2.10:9002"
expect "the loopback service was never reached" never_served "127.0.0.1:9300"

if ((failures > 0)); then
    tail -40 "$LAUNCHER_LOG"
    exit 1
fi
echo "all online socket checks passed"
