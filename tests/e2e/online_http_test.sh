#!/usr/bin/env bash
# The movie's HTTP loads with the real packaged client, in a private network namespace of its own:
# the documentation addresses 192.0.2.10 (a game host: the package's update server), .11 (its
# crossdomain.xml allows every domain) and .12 (no crossdomain.xml) on the namespace's loopback,
# an HTTP test server on port 80 of each, the demo servers on 127.0.0.1 publishing the test movie
# (tests/movies/OnlineHttpMovie.hx), Xvfb and the client all inside, so no packet leaves it. The
# movie loads from each host and reports every check through its title, which the client logs.
#
# Usage: online_http_test.sh SOURCE_DIR BIN_DIR MOVIE. LAUNCHER_TEST_SHOTS=/some/folder keeps the
# logs and a screenshot.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
movie=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

if [[ -z ${ONLINE_HTTP_INSIDE:-} ]]; then
    for tool in unshare ip Xvfb nginx; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool missing: skipped"
            exit 77
        fi
    done
    if ! unshare -n true 2>/dev/null; then
        echo "no network namespace can be made here (needs root or user namespaces): skipped"
        exit 77
    fi
    exec env ONLINE_HTTP_INSIDE=1 unshare -n bash "$0" "$source_dir" "$bin_dir" "$movie"
fi

ip link set lo up
for host in 10 11 12; do
    ip addr add "192.0.2.$host/32" dev lo
done

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    "$source_dir/demo/servers/servers.sh" stop "$work/servers" >/dev/null 2>&1 || true
    if [[ -n ${LAUNCHER_TEST_SHOTS:-} ]]; then
        mkdir -p "$LAUNCHER_TEST_SHOTS"
        cp "$work"/*.log "$work"/*.png "$LAUNCHER_TEST_SHOTS/" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The servers end when their input closes: this script holds it open until it ends.
mkfifo "$work/servers-input"
exec 5<>"$work/servers-input"
start_http() { # start_http HOST POLICY
    "$bin_dir/movie-http-server" "192.0.2.$1" 80 --policy "$2" <"$work/servers-input" \
        >"$work/http-$1.log" &
    pids+=($!)
}
start_http 10 none
start_http 11 all
start_http 12 none
for host in 10 11 12; do
    for _ in $(seq 100); do
        grep -q "^port 80" "$work/http-$host.log" 2>/dev/null && break
        sleep 0.05
    done
done

port=18080
DEMO_MOVIE=$movie "$source_dir/demo/servers/servers.sh" start "$work/servers" "$port" "$bin_dir"

cp -r "$source_dir/demo/package" "$work/package"
sed -i -e "s/^server=.*/server=192.0.2.10/" -e "s/^updateKey=.*/updateKey=/" \
    "$work/package/config/cg.txt"
mkdir -p "$work/app"
"$bin_dir/launcher-pack" "$bin_dir/Launcher" "$work/package" -o "$work/app/Launcher" >/dev/null

Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$work/display")

export LAUNCHER_LOG=$work/launcher.log LAUNCHER_MESSAGEBOX=stderr LAUNCHER_OPEN_URL=stderr
export LAUNCHER_RUFFLE_DIR=$bin_dir/ruffle
export QTWEBENGINE_DISABLE_SANDBOX=1
"$work/app/Launcher" "http://127.0.0.1:$port/serverinfo.xml" 2>"$work/client.log" &
client=$!
pids+=($client)

done_line=
for _ in $(seq 1800); do
    done_line=$(grep -o "title now .*http done .*" "$work/launcher.log" 2>/dev/null || true)
    [[ -n $done_line ]] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
if command -v import >/dev/null; then
    import -window root "$work/game.png" 2>/dev/null || true
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
grep -o "http \(ok\|bad\) .*" "$work/launcher.log" || true
[[ -n $done_line ]] || fail "the movie never finished its checks"
for check in get-game get-policy post-game post-policy get-nopolicy redirect-nopolicy; do
    grep -q "http ok $check\$" "$work/launcher.log" || fail "check $check"
done
grep -q "movie HTTP load of http://192.0.2.12/bytes/10 refused: no policy file at" \
    "$work/launcher.log" || fail "the log names the refusal of .12"
grep -q "movie HTTP load of http://192.0.2.11/redirect/302?http://192.0.2.12/bytes/10 refused" \
    "$work/launcher.log" || fail "the log names the refused redirect"
grep -q "^GET /crossdomain.xml" "$work/http-10.log" && fail "the game host was asked for a policy"
[[ $(grep -c "^GET /crossdomain.xml" "$work/http-11.log") == 1 ]] || fail "one policy request to .11"
grep -q "^GET /bytes" "$work/http-12.log" && fail ".12 was loaded from"
if ((failures > 0)); then
    echo "--- launcher.log"
    cat "$work/launcher.log"
    echo "--- client.log"
    tail -n 50 "$work/client.log"
    exit 1
fi
echo "movie HTTP loads in the namespace: all checks passed"
