#!/usr/bin/env bash
# Installs every Debian package the client, its tools and its tests need (Debian 12, as root).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ca-certificates clang-format ccache
    clang libclang-rt-dev
    zlib1g-dev libssl-dev libcurl4-openssl-dev libtinyxml-dev libsimpleini-dev libzip-dev
    qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-websockets-dev libgl-dev
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth libxtst-dev libx11-dev libxcb1-dev trayer nginx-light curl python3 zip unzip iproute2
    fonts-wqy-microhei haxe xdotool imagemagick
)
# The Flash player comes from npm; a machine with its own Node.js keeps it.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
