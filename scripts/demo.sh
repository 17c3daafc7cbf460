#!/usr/bin/env bash
# Installs what the client needs, builds it, packs the demo package onto it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Launcher launcher-pack

mkdir -p build/demo
rm -f build/demo/Launcher
build/bin/launcher-pack build/bin/Launcher demo/package -o build/demo/Launcher

# Without a desktop the client runs on a virtual display.
if [[ -z "${DISPLAY:-}" ]]; then
    export QT_QPA_PLATFORM=offscreen
fi
export QTWEBENGINE_DISABLE_SANDBOX=1
exec build/demo/Launcher "$@"
