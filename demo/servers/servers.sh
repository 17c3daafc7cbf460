#!/usr/bin/env bash
# Starts and stops the demo servers (Debian's nginx, as the current user, on loopback).
#
#   demo/servers/servers.sh start WORK PORT BIN_DIR   publishes the content into WORK, starts nginx
#   demo/servers/servers.sh stop WORK                 stops it
#
# Served on 127.0.0.1:PORT: /launcher/ (the launcher page, demo/site/launcher), /startgame (the
# address its start control navigates to), /serverinfo.xml (game server), /cdn/ (content server: the published
# game movie, dictionary and hash key, and demo/content), /update/ (version.txt, the executable
# "Launcher" and "Launcher.sig" when DEMO_UPDATE_EXE and DEMO_UPDATE_SIG name them), /ip (IP-echo),
# /online.txt (a text the game loads over HTTP). The demo game server (news_server.py: a line of
# news every few seconds, the socket policy on its own port) listens on 127.0.0.1:PORT+10.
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

stop_news() {
    if [[ -f $work/news.pid ]]; then
        kill "$(cat "$work/news.pid")" 2>/dev/null || true
        rm -f "$work/news.pid"
    fi
}

stop() {
    stop_news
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
news_port=$((port + 10))
sed -e "s|@WORK@|$work|g" -e "s|@PORT@|$port|g" -e "s|@NEWS_PORT@|$news_port|g" \
    "$here/nginx.conf.in" >"$work/nginx.conf"
python3 "$here/news_server.py" --port "$news_port" >"$work/news.log" 2>&1 &
echo $! >"$work/news.pid"
"$nginx_bin" -c "$work/nginx.conf" -p "$work" -e "$work/error.log"
for _ in $(seq 100); do
    if curl -sf -o /dev/null "http://127.0.0.1:$port/asyn" && grep -q "^news on" "$work/news.log"; then
        exit 0
    fi
    sleep 0.05
done
echo "nginx on port $port or the news server on port $news_port did not start (see $work/error.log, $work/news.log)" >&2
exit 1
