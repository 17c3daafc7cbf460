#!/usr/bin/env bash
# Starts and stops the demo servers (Debian's nginx, as the current user, on loopback).
#
#   demo/servers/servers.sh start WORK PORT BIN_DIR   publishes the content into WORK, starts nginx
#   demo/servers/servers.sh stop WORK                 stops it
#
# Served on 127.0.0.1:PORT: /launcher/ (the launcher page, demo/site/launcher), /startgame (the
# address its start control navigates to), /serverinfo.xml (game server), /cdn/ (content server: the published
# game movie, dictionary and hash key, and demo/content), /update/ (version.txt, the executable
# "Launcher" and "Launcher.sig" when DEMO_UPDATE_EXE and DEMO_UPDATE_SIG name them), /ip (IP-echo).
#
# Environment: DEMO_MOVIE (game movie to publish; a tiny placeholder movie when unset),
# DEMO_VERSION (text of version.txt, default 1.0), DEMO_AES_KEY (default: the aesKey default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=$(dirname "$here")

command=${1:-}
work=${2:-}
if [[ -z $command || -z $work ]]; then
    echo "usage: $0 start WORK PORT BIN_DIR | stop WORK" >&2
    exit 2
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

stop() {
    if [[ -f $work/nginx.pid ]]; then
        local pid
        pid=$(cat "$work/nginx.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        rm -f "$work/nginx.pid"
    fi
}

if [[ $command == stop ]]; then
    stop
    exit 0
fi
[[ $command == start ]] || { echo "unknown command $command" >&2; exit 2; }

port=${3:?port}
bin_dir=${4:?bin dir}
mkdir -p "$work"
work=$(cd "$work" && pwd)
stop
rm -rf "$work/cdn" "$work/www" "$work/update" "$work/temp"
mkdir -p "$work/cdn" "$work/www" "$work/update" "$work/temp"

movie=${DEMO_MOVIE:-}
if [[ -z $movie ]]; then
    # The smallest valid movie: header, one empty frame, end.
    movie=$work/placeholder.swf
    printf 'FWS\x0a\x11\x00\x00\x00\x00\x00\x18\x01\x00\x40\x00\x00\x00' >"$movie"
fi
cp -r "$demo/content/." "$work/cdn/"
"$bin_dir/launcher-content" publish "$demo/content" --movie "$movie" \
    --key "${DEMO_AES_KEY:-Kv3pQm8sRt1wYz6h}" -o "$work/cdn" >/dev/null

printf '%s\n' "${DEMO_VERSION:-1.0}" >"$work/update/version.txt"
if [[ -n ${DEMO_UPDATE_EXE:-} ]]; then
    cp "$DEMO_UPDATE_EXE" "$work/update/Launcher"
fi
if [[ -n ${DEMO_UPDATE_SIG:-} ]]; then
    cp "$DEMO_UPDATE_SIG" "$work/update/Launcher.sig"
fi
echo "demo servers" >"$work/www/index.html"
cp -r "$demo/site/." "$work/www/"

# nginx started as root hands its workers to another user: everything must be readable.
chmod -R a+rX "$work"
sed -e "s|@WORK@|$work|g" -e "s|@PORT@|$port|g" "$here/nginx.conf.in" >"$work/nginx.conf"
"$nginx_bin" -c "$work/nginx.conf" -p "$work" -e "$work/error.log"
for _ in $(seq 100); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/asyn" && exit 0
    sleep 0.05
done
echo "nginx did not answer on port $port (see $work/error.log)" >&2
exit 1
