#!/usr/bin/env bash
# The whole flow, end to end: the packaged demo client against the demo servers (nginx) on its own
# virtual display, driven with real pointer events, three times:
#   1. cold cache: launcher, start control, update window, game window; the dictionary, the game
#      movie and every resource the demo game asks for are fetched;
#   2. warm cache: the same, but only the server information and the hash key are fetched;
#   3. a newer signed client on the update server: the client fetches and verifies it, quits, and
#      the new client is installed and started.
# Each stage is checked by screenshot and by the nginx access log. Prints the times from start to
# the game movie's first call.
#
# Usage: e2e_test.sh SOURCE_DIR BIN_DIR GAME_MOVIE. LAUNCHER_TEST_SHOTS=/some/folder keeps the
# screenshots.
set -euo pipefail
source_dir=$1
bin_dir=$2
movie=$3
source "$source_dir/demo/headless/drive.sh"

if ! command -v xdotool >/dev/null || ! command -v Xvfb >/dev/null; then
    echo "xdotool or Xvfb missing: skipped"
    exit 77
fi

work=$(mktemp -d)
# nginx workers may drop to another user when started as root: the files must be reachable.
chmod 755 "$work"
servers=$work/servers
new_pid=
cleanup() {
    drive_end_client
    if [[ -n $new_pid ]]; then
        kill "$new_pid" 2>/dev/null || true
    fi
    "$source_dir/demo/servers/servers.sh" stop "$servers" || true
    drive_stop_display
    if [[ -n ${LAUNCHER_TEST_SHOTS:-} ]]; then
        mkdir -p "$LAUNCHER_TEST_SHOTS"
        cp -r "$work/shots/." "$work"/*.log "$LAUNCHER_TEST_SHOTS/" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
expect() { # expect DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
}

# Requests the servers saw since line FROM of the access log, as "METHOD PATH" lines.
requests_since() {
    tail -n +"$(($1 + 1))" "$servers/access.log" | awk '{print $6, $7}' | tr -d '"'
}
access_lines() { wc -l <"$servers/access.log"; }
saw() { grep -q -- "$2" <<<"$1"; }
not_saw() { ! grep -q -- "$2" <<<"$1"; }

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# The demo package on this port, with the update key; the newer client differs in its version.
"$bin_dir/launcher-content" keygen -o "$work/update.key" >"$work/keygen.out"
update_key=$(sed -n 's/^updateKey=//p' "$work/keygen.out")
package() { # package FOLDER VERSION
    cp -r "$source_dir/demo/package" "$1"
    sed -i -e "s/127\.0\.0\.1:18080/127.0.0.1:$port/g" -e "s/^port=18080$/port=$port/" \
        -e "s/^socketTargets=127\.0\.0\.1:18090$/socketTargets=127.0.0.1:$((port + 10))/" \
        -e "s|^updateKey=.*|updateKey=$update_key|" -e "s/^version=.*/version=$2/" \
        "$1/config/cg.txt"
}
package "$work/package" 1.0
package "$work/package-new" 2.0
mkdir -p "$work/app" "$work/new"
"$bin_dir/launcher-pack" "$bin_dir/Launcher" "$work/package" -o "$work/app/Launcher" >/dev/null
"$bin_dir/launcher-pack" "$bin_dir/Launcher" "$work/package-new" -o "$work/new/Launcher" >/dev/null
"$bin_dir/launcher-content" sign "$work/new/Launcher" --key "$work/update.key" >/dev/null

export DEMO_MOVIE=$movie DEMO_VERSION=1.0
"$source_dir/demo/servers/servers.sh" start "$servers" "$port" "$bin_dir"

drive_start_display
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config \
    XDG_RUNTIME_DIR=$work LAUNCHER_MESSAGEBOX=stderr LAUNCHER_OPEN_URL=stderr \
    QTWEBENGINE_DISABLE_SANDBOX=1 DBUS_SESSION_BUS_ADDRESS=disabled: \
    LAUNCHER_RUFFLE_DIR=$bin_dir/ruffle
mkdir -p "$HOME"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
launcher_x=$(((screen_width - DRIVE_LAUNCHER_WIDTH) / 2))
launcher_y=$(((screen_height - DRIVE_LAUNCHER_HEIGHT) / 2))

resources=(res/welcome.txt res/level1.dat res/news.txt res/pics/hero.png res/pics/gem.png
    res/pics/castle.png)

# check_stages SHOTS LOG: what every run through the launcher must show.
check_stages() {
    local shots=$1 log=$2
    # The launcher picture with the demo page in its pane.
    expect "launcher picture shown" drive_region_busy "$shots/launcher.png" \
        "${DRIVE_LAUNCHER_WIDTH}x${DRIVE_LAUNCHER_HEIGHT}+$launcher_x+$launcher_y"
    expect "launcher page shown" drive_region_busy "$shots/launcher.png" \
        "620x420+$((launcher_x + 36))+$((launcher_y + 100))"
    # The update window, centred.
    expect "update window shown" drive_region_busy "$shots/update.png" \
        "400x100+$((screen_width / 2 - 200))+$((screen_height / 2 - 50))"
    # The game window over the whole work area: its title strip, the game's picture panel and
    # the bouncing ball's strip, which changes between two screenshots.
    expect "game window frame" drive_region_busy "$shots/game.png" "$((screen_width))x36+0+0"
    # The movie (960 x 600) is scaled to the player's width (1268 px) below the 36 px strip.
    expect "game pictures shown" drive_region_busy "$shots/game.png" "560x130+40+195"
    expect "game plays" drive_region_differs "$shots/game.png" "$shots/game-later.png" \
        "1200x170+20+640"
    expect "game got all its resources" grep -q "title now .*资源 6/6 已载入" "$log"
    expect "game asked for the client information" grep -q "movie command 7" "$log"
    expect "game revealed its news button" grep -q "movie command 8 with 2 values" "$log"
    # Message boxes are "title<TAB>text" lines on standard error.
    expect "no message box" test -z "$(grep -v "^open" "$shots/client.err" | grep -P "\t" || true)"
}

first_call_times() { # first_call_times LOG NAME
    local first
    first=$(drive_log_ms "$1" "movie command") || {
        fail "$2: no call of the game movie"
        return
    }
    # Less the time the servers were held still for the update window's screenshot.
    echo "$2: client start to the game movie's first call $((first - DRIVE_START_MS - DRIVE_HELD_MS)) ms," \
        "start control clicked to the first call $((first - DRIVE_CLICK_MS - DRIVE_HELD_MS)) ms," \
        "game window shown to the first call $((first - $(drive_log_ms "$1" "game window shown"))) ms"
}

# Run 1: cold cache.
export LAUNCHER_LOG=$work/cold.log
from=$(access_lines)
drive_flow "$work/app/Launcher" "$work/shots/cold" "$servers" || fail "cold run stages"
drive_end_client
seen=$(requests_since "$from")
check_stages "$work/shots/cold" "$LAUNCHER_LOG"
expect "cold: server information" saw "$seen" "GET /serverinfo.xml?connectPort="
for file in hashkey.txt hashdict.zip GameFrame.dat "${resources[@]}"; do
    expect "cold: /cdn/$file fetched" saw "$seen" "GET /cdn/$file"
done
for file in "${resources[@]}"; do
    expect "cold: $file cached" test -s "$work/app/mrvk_pzo/$file"
done
first_call_times "$LAUNCHER_LOG" cold

# Run 2: warm cache.
export LAUNCHER_LOG=$work/warm.log
from=$(access_lines)
drive_flow "$work/app/Launcher" "$work/shots/warm" "$servers" || fail "warm run stages"
# A function key reaches the game, which shows it in its events line.
xdotool key F3
sleep 1
drive_shot "$work/shots/warm/game-key.png"
expect "function key shown by the game" drive_region_differs "$work/shots/warm/game-later.png" \
    "$work/shots/warm/game-key.png" "1100x70+48+527"
# So does the right button (events 2 and 3 with the screen point).
xdotool click 3
sleep 1
drive_shot "$work/shots/warm/game-right-button.png"
expect "right button shown by the game" drive_region_differs "$work/shots/warm/game-key.png" \
    "$work/shots/warm/game-right-button.png" "1100x70+48+527"
drive_end_client
seen=$(requests_since "$from")
check_stages "$work/shots/warm" "$LAUNCHER_LOG"
expect "warm: server information" saw "$seen" "GET /serverinfo.xml?connectPort="
expect "warm: hash key" saw "$seen" "GET /cdn/hashkey.txt"
for file in hashdict.zip GameFrame.dat res/; do
    expect "warm: nothing of /cdn/$file fetched" not_saw "$seen" "GET /cdn/$file"
done
first_call_times "$LAUNCHER_LOG" warm

# Run 3: a newer signed client on the update server.
export DEMO_UPDATE_EXE=$work/new/Launcher DEMO_UPDATE_SIG=$work/new/Launcher.sig DEMO_VERSION=2.0
"$source_dir/demo/servers/servers.sh" start "$servers" "$port" "$bin_dir"
export LAUNCHER_LOG=$work/update.log
mkdir -p "$work/shots/self-update"
"$work/app/Launcher" "http://127.0.0.1:$port/serverinfo.xml" 2>"$work/shots/self-update/client.err" &
DRIVE_PID=$!
status=0
timeout 60 tail --pid="$DRIVE_PID" -f /dev/null || status=$?
if ((status != 0)); then
    fail "the client did not quit for its update"
else
    wait "$DRIVE_PID" || fail "the client quit for its update with an error"
fi
DRIVE_PID=
expect "update verified" grep -q "self-update: signature verified" "$LAUNCHER_LOG"
expect "no message box in the update run" test -z "$(grep -P "\t" "$work/shots/self-update/client.err" || true)"
installed=0
for _ in $(seq 100); do
    if cmp -s "$work/app/Launcher" "$work/new/Launcher"; then
        installed=1
        break
    fi
    sleep 0.1
done
expect "new client installed" test "$installed" = 1
if drive_wait_for "$LAUNCHER_LOG" "start pid" 30 2; then
    new_pid=$(grep "start pid" "$LAUNCHER_LOG" | tail -1 | awk '{print $6}')
    expect "new client runs the installed file" test "$(readlink "/proc/$new_pid/exe")" = "$work/app/Launcher"
    expect "new client shows its launcher" drive_wait_for "$LAUNCHER_LOG" "launcher window shown" 60
    expect "new client's launcher on screen" drive_shot_until "$work/shots/self-update/new-client.png" \
        "$(drive_launcher_region)" 30
else
    fail "the new client did not start"
fi
seen=$(requests_since 0)
for file in version.txt Launcher Launcher.sig; do
    expect "update: /update/$file fetched" saw "$seen" "GET /update/$file"
done

if ((failures > 0)); then
    echo "$failures checks failed; logs:"
    tail -n 40 "$work"/*.log
    exit 1
fi
echo "all stages passed"
