#!/usr/bin/env bash
# Installs what the client needs, builds it, starts the demo servers (Debian's nginx on loopback:
# game server, content server, update server, IP-echo page), packs demo/package onto the client
# and runs it against them. The client opens at its launcher (the operator's page from the demo
# site); the page's "开始游戏" control hands over to the update window, which brings the cache up to
# date and hands over to the game.
#
# With --headless (or DEMO_HEADLESS=1) the same flow runs on its own virtual display: the start
# control is clicked with real pointer events, a screenshot of each stage (launcher.png,
# update.png, game.png) lands in DEMO_SHOTS (default build/demo/shots) and the client is ended.
#
# Environment: DEMO_PORT (default 18080, the port demo/package names), DEMO_MOVIE (game movie to
# publish, default the demo game build/movies/DemoGame.swf), DEMO_SKIP_LAUNCHER=1 (start straight
# at the update window with the game server's address on the command line), DEMO_SELF_UPDATE=1
# (a newer signed client on the update server, below), LAUNCHER_LOG (default
# build/demo/launcher.log).
set -euo pipefail
cd "$(dirname "$0")/.."

headless=${DEMO_HEADLESS:-0}
if [[ ${1:-} == --headless ]]; then
    headless=1
    shift
fi
if [[ $headless == 1 && ${DEMO_SELF_UPDATE:-0} == 1 ]]; then
    echo "DEMO_SELF_UPDATE=1 is for the demo on a display; the end-to-end test runs it headless" >&2
    exit 2
fi

bash scripts/install-deps.sh
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Launcher launcher-pack launcher-content \
    demo_game_movie
export DEMO_MOVIE=${DEMO_MOVIE:-$PWD/build/movies/DemoGame.swf}

port=${DEMO_PORT:-18080}
work=$PWD/build/demo
mkdir -p "$work"

# The package names port 18080 (and the demo game server at 18090); another port gets a copy that
# names it instead.
package=demo/package
if [[ $port != 18080 ]]; then
    rm -rf "$work/package"
    cp -r demo/package "$work/package"
    sed -i -e "s/127\.0\.0\.1:18080/127.0.0.1:$port/g; s/^port=18080$/port=$port/" \
        -e "s/^socketTargets=127\.0\.0\.1:18090$/socketTargets=127.0.0.1:$((port + 10))/" \
        "$work/package/config/cg.txt"
    package=$work/package
fi

# DEMO_SELF_UPDATE=1: the update server offers a newer client (version 1.1) signed with a fresh
# key; the demo client, packed with that key, fetches and verifies it, quits, and the new client is
# installed in its place and started.
if [[ ${DEMO_SELF_UPDATE:-0} == 1 ]]; then
    rm -rf "$work/self-update" "$work/package-update"
    mkdir -p "$work/self-update"
    build/bin/launcher-content keygen -o "$work/self-update/update.key" >"$work/self-update/keygen.out"
    key=$(sed -n 's/^updateKey=//p' "$work/self-update/keygen.out")
    if [[ $package != "$work/package" ]]; then
        rm -rf "$work/package"
        cp -r demo/package "$work/package"
        package=$work/package
    fi
    sed -i "s|^updateKey=.*|updateKey=$key|" "$package/config/cg.txt"
    cp -r "$package" "$work/package-update"
    sed -i "s/^version=.*/version=1.1/" "$work/package-update/config/cg.txt"
    build/bin/launcher-pack build/bin/Launcher "$work/package-update" -o "$work/self-update/Launcher"
    build/bin/launcher-content sign "$work/self-update/Launcher" --key "$work/self-update/update.key"
    export DEMO_UPDATE_EXE=$work/self-update/Launcher DEMO_UPDATE_SIG=$work/self-update/Launcher.sig
    export DEMO_VERSION=1.1
fi

# DEMO_FLASH_LAUNCHER=1: the Flash launcher variant. The package gets the demo launcher movie
# (demo/launcher-movie, compiled at build time) as config/launcher.swf and BoPlaySwf=1, so the
# client opens with the full-screen launcher movie; its "PLAY" button hands over to the launcher
# window.
if [[ ${DEMO_FLASH_LAUNCHER:-0} == 1 ]]; then
    cmake --build build -j"$(nproc)" --target demo_launcher_movie
    rm -rf "$work/package-flash"
    cp -r "$package" "$work/package-flash"
    cp build/demo-movie/launcher.swf "$work/package-flash/config/launcher.swf"
    sed -i 's/^BoPlaySwf=0$/BoPlaySwf=1/' "$work/package-flash/config/cg.txt"
    package=$work/package-flash
fi

demo/servers/servers.sh start "$work/servers" "$port" build/bin
trap 'demo/servers/servers.sh stop "$work/servers"' EXIT

rm -f "$work/Launcher"
build/bin/launcher-pack build/bin/Launcher "$package" -o "$work/Launcher"

# Without a desktop the client runs on a virtual display.
if [[ -z "${DISPLAY:-}" && $headless != 1 ]]; then
    export QT_QPA_PLATFORM=offscreen
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
# The packed client lies outside build/bin, away from the player the build put beside it.
export LAUNCHER_RUFFLE_DIR=$PWD/build/bin/ruffle
export LAUNCHER_LOG=${LAUNCHER_LOG:-$work/launcher.log}
# The package's one-byte firstUrl: an address on the command line skips the launcher.
start=()
if [[ ${DEMO_SKIP_LAUNCHER:-0} == 1 ]]; then
    start=("http://127.0.0.1:$port/serverinfo.xml")
fi

if [[ $headless == 1 ]]; then
    source demo/headless/flow.sh
    shots=${DEMO_SHOTS:-$work/shots}
    rm -f "$LAUNCHER_LOG"
    trap 'drive_stop_display; demo/servers/servers.sh stop "$work/servers"' EXIT
    status=0
    demo_headless_run "$work/Launcher" "$shots" "$work/servers" "${start[@]}" "$@" ||
        status=$?
    echo "screenshots of each stage in $shots; the client's log: $LAUNCHER_LOG"
    exit "$status"
fi
starts=$(grep -c " 2 start pid " "$LAUNCHER_LOG" 2>/dev/null || true)
status=0
"$work/Launcher" "${start[@]}" "$@" || status=$?
# After a self-update the new client runs on its own: the servers stay up until it ends.
if [[ ${DEMO_SELF_UPDATE:-0} == 1 ]]; then
    for _ in $(seq 100); do
        (($(grep -c " 2 start pid " "$LAUNCHER_LOG" || true) > ${starts:-0} + 1)) && break
        sleep 0.1
    done
    if (($(grep -c " 2 start pid " "$LAUNCHER_LOG" || true) > ${starts:-0} + 1)); then
        new_client=$(grep " 2 start pid " "$LAUNCHER_LOG" | tail -1 | awk '{print $6}')
        echo "the updated client runs as process $new_client"
        tail --pid="$new_client" -f /dev/null
    fi
fi
echo "client ended with exit code $status; its log: $LAUNCHER_LOG"
grep -E " 2 (start path|launcher window shown|update done|ready to play)" "$LAUNCHER_LOG" | tail -5 || true
exit "$status"
