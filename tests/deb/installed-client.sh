#!/usr/bin/env bash
# The Debian package end to end: builds it from a built tree, installs it with apt-get, brands the
# installed client with the demo package into a folder its user may not write, runs it as an
# unprivileged user against the demo servers until the update window's first request reaches
# nginx and the game movie plays in the installed player, then removes the package and checks
# that nothing of it is left under /usr.
#
#   tests/deb/installed-client.sh [BUILD_DIR]     as root; BUILD_DIR defaults to build
#
# The package "launcher" is removed at the end, also when it was installed before.
# Uses DISPLAY when set, else a private Xvfb. The client runs without LAUNCHER_RUFFLE_DIR and
# without a player beside it, so only the installed player can be found. With
# LAUNCHER_TEST_SHOTS=/some/folder it saves a screenshot of the installed client's game window there (ImageMagick's import).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
if [[ $(id -u) != 0 ]]; then
    echo "installed-client: run as root (it installs a package)" >&2
    exit 1
fi
readonly package_name=launcher user_id=65534 wait_seconds=90

work=$(mktemp -d /tmp/installed-client.XXXXXX)
chmod 755 "$work"
client_pid= xvfb_pid= installed=0 failed=1

cleanup() {
    if [[ -n $client_pid ]]; then
        kill "$client_pid" 2>/dev/null || true
        wait "$client_pid" 2>/dev/null || true
    fi
    demo/servers/servers.sh stop "$work/servers" || true
    if ((installed)); then
        apt-get remove -y -qq "$package_name" >/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    if ((failed)); then
        echo "installed-client: FAILED; client log and output, nginx access log:" >&2
        tail -n 30 "$work/home/launcher.log" "$work/client.out" "$work/servers/access.log" \
            2>/dev/null >&2 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "installed-client: $*" >&2
    exit 1
}

# Waits until FILE holds a line matching PATTERN; gives up early when the client has ended.
wait_for_line() {
    local file=$1 pattern=$2
    for _ in $(seq $((wait_seconds * 10))); do
        grep -qE "$pattern" "$file" 2>/dev/null && return 0
        kill -0 "$client_pid" 2>/dev/null || fail "the client ended before \"$pattern\" in $file"
        sleep 0.1
    done
    fail "no \"$pattern\" in $file after ${wait_seconds}s"
}

started=${EPOCHREALTIME/./}
elapsed() {
    local micros=$((${EPOCHREALTIME/./} - started))
    printf '%d.%01ds' $((micros / 1000000)) $((micros % 1000000 / 100000))
}

# 1. Build and install the package.
cmake --build "$build" -j"$(nproc)" \
    --target Launcher launcher-pack launcher-content resource-server launcher_ruffle >/dev/null
rm -f "$build"/${package_name}_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$build"/${package_name}_*.deb)
echo "installed-client: $(basename "$deb"), $(du -h "$deb" | cut -f1), built after $(elapsed)," \
    "depends: $(dpkg-deb -f "$deb" Depends)"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
installed=1
echo "installed-client: installed after $(elapsed)"
dpkg -L "$package_name" >"$work/files"
for path in /usr/bin/Launcher /usr/bin/launcher-pack /usr/bin/launcher-content \
    /usr/bin/resource-server /usr/share/launcher/ruffle/ruffle.js; do
    [[ -e $path ]] || fail "$path not installed"
done
[[ $(command -v launcher-pack) == /usr/bin/launcher-pack ]] || fail "launcher-pack not on PATH"

# 2. The demo servers, published with the installed launcher-content, on a free port.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
demo/servers/servers.sh start "$work/servers" "$port" /usr/bin
cp -r demo/package "$work/package"
sed -i "s/127\.0\.0\.1:18080/127.0.0.1:$port/g; s/^port=18080$/port=$port/" \
    "$work/package/config/cg.txt"

# 3. Brand the installed client into a folder owned by root: its user cannot write there.
mkdir "$work/client"
launcher-pack /usr/bin/Launcher "$work/package" -o "$work/client/Launcher" >/dev/null
install -d -o "$user_id" -g "$user_id" "$work/home"

if [[ -z ${DISPLAY:-} ]]; then
    # The server picks a free display number and writes it once it accepts connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$work/display")
fi

# 4. Run it as an unprivileged user, starting at the update window (address on the command line).
setpriv --reuid="$user_id" --regid="$user_id" --clear-groups \
    env -i HOME="$work/home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
    QTWEBENGINE_DISABLE_SANDBOX=1 LAUNCHER_LOG="$work/home/launcher.log" \
    LAUNCHER_MESSAGEBOX=stderr LAUNCHER_OPEN_URL=stderr \
    "$work/client/Launcher" "http://127.0.0.1:$port/serverinfo.xml" >"$work/client.out" 2>&1 &
client_pid=$!

wait_for_line "$work/servers/access.log" "GET /serverinfo\.xml\?connectPort=[0-9]+&clientversionz=2 "
echo "installed-client: update window's first request after $(elapsed)"
wait_for_line "$work/home/launcher.log" "game movie loaded"
echo "installed-client: game movie playing in the installed player after $(elapsed)"
if [[ -n ${LAUNCHER_TEST_SHOTS:-} ]]; then
    sleep 2
    mkdir -p "$LAUNCHER_TEST_SHOTS"
    import -display "$DISPLAY" -window root "$LAUNCHER_TEST_SHOTS/installed-client.png"
fi

cache=$work/home/.cache/mrvk_pzo
[[ -f $cache/GameFrame.dat && -f $cache/hashdict.txt ]] ||
    fail "the game movie and dictionary are not in the XDG cache folder $cache"
[[ $(ls "$work/client") == Launcher ]] || fail "files appeared beside the executable"

kill "$client_pid"
wait "$client_pid" 2>/dev/null || true
client_pid=

# 5. Remove it: none of its files and folders stays.
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package_name" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get remove failed"; }
installed=0
left=()
while read -r path; do
    if [[ -e $path && ! -d $path ]]; then
        left+=("$path")
    fi
done <"$work/files"
for folder in /usr/share/launcher /usr/share/doc/launcher; do
    [[ -e $folder ]] && left+=("$folder")
done
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
failed=0
echo "installed-client: passed in $(elapsed)"
