#!/usr/bin/env bash
# Installs what the client needs, builds it, starts the demo servers (Debian's nginx on loopback:
# game server, content server, update server, IP-echo page), packs demo/package onto the client
# and runs it against them. The client opens at its launcher (the operator's page from the demo
# site); the page's "开始游戏" control hands over to the update window, which brings the cache up to
# date and hands over to the game.
#
# Environment: DEMO_PORT (default 18080, the port demo/package names), DEMO_MOVIE (game movie to
# publish), DEMO_SKIP_LAUNCHER=1 (start straight at the update window with the game server's
# address on the command line), LAUNCHER_LOG (default build/demo/launcher.log).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Launcher launcher-pack launcher-content

port=${DEMO_PORT:-18080}
work=$PWD/build/demo
mkdir -p "$work"

# The package names port 18080; another port gets a copy that names it instead.
package=demo/package
if [[ $port != 18080 ]]; then
    rm -rf "$work/package"
    cp -r demo/package "$work/package"
    sed -i "s/127\.0\.0\.1:18080/127.0.0.1:$port/g; s/^port=18080$/port=$port/" \
        "$work/package/config/cg.txt"
    package=$work/package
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
if [[ -z "${DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
export LAUNCHER_LOG=${LAUNCHER_LOG:-$work/launcher.log}
# The package's one-byte firstUrl: an address on the command line skips the launcher.
start=()
if [[ ${DEMO_SKIP_LAUNCHER:-0} == 1 ]]; then
    start=("http://127.0.0.1:$port/serverinfo.xml")
fi
status=0
"$work/Launcher" "${start[@]}" "$@" || status=$?
echo "client ended with exit code $status; its log: $LAUNCHER_LOG"
grep -E " 2 (start path|launcher window shown|update done|ready to play)" "$LAUNCHER_LOG" | tail -5 || true
exit "$status"
