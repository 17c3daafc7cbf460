#!/usr/bin/env bash
# Installs what the client needs, builds it, starts the demo servers (Debian's nginx on loopback:
# game server, content server, update server, IP-echo page), packs demo/package onto the client
# and runs it against them. The client shows its update window, brings its cache up to date and
# hands over to the game.
#
# Environment: DEMO_PORT (default 18080, the port demo/package names), DEMO_MOVIE (game movie to
# publish), LAUNCHER_LOG (default build/demo/launcher.log).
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
status=0
"$work/Launcher" "http://127.0.0.1:$port/serverinfo.xml" "$@" || status=$?
echo "client ended with exit code $status; its log: $LAUNCHER_LOG"
grep -E " 2 (start path|update done|ready to play)" "$LAUNCHER_LOG" | tail -4 || true
exit "$status"
