# Shell functions that drive the packaged client on a virtual X display: the headless main job
# (scripts/demo.sh --headless) and the end-to-end test (tests/e2e) source this file.
#
# Needs Xvfb, xdotool (real pointer events through XTEST) and ImageMagick's import.

# The demo launcher: main1.png (900 x 560) centred on the screen; its web page lies at (36, 100)
# and is 620 x 420; the page's "开始游戏" button (180 x 50) sits 20 px from its bottom-right corner.
DRIVE_LAUNCHER_WIDTH=900
DRIVE_LAUNCHER_HEIGHT=560
DRIVE_START_X=$((36 + 620 - 20 - 90))
DRIVE_START_Y=$((100 + 420 - 20 - 25))

DRIVE_XVFB_PID=

# Starts Xvfb on a free display number (1280 x 1024) and exports DISPLAY.
drive_start_display() {
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    DRIVE_XVFB_PID=$!
    read -r -t 20 number <"$fifo" || true
    rm -f "$fifo"
    if [[ -z $number ]]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=:$number
}

drive_stop_display() {
    if [[ -n $DRIVE_XVFB_PID ]]; then
        kill "$DRIVE_XVFB_PID" 2>/dev/null || true
        wait "$DRIVE_XVFB_PID" 2>/dev/null || true
        DRIVE_XVFB_PID=
    fi
}

# drive_wait_for FILE TEXT SECONDS [COUNT]: waits until FILE holds TEXT at least COUNT times.
drive_wait_for() {
    local file=$1 text=$2 seconds=$3 count=${4:-1} i found
    for ((i = 0; i < seconds * 50; i++)); do
        found=$(grep -cF -- "$text" "$file" 2>/dev/null || true)
        if ((${found:-0} >= count)); then
            return 0
        fi
        sleep 0.02
    done
    return 1
}

# Milliseconds since the epoch, now or of a log line's stamp ("2026-01-01 12:00:00.123 ...").
drive_now_ms() { date +%s%3N; }
drive_stamp_ms() { date -d "${1:0:23}" +%s%3N; }

# The stamp in milliseconds of the first line of the log FILE holding TEXT.
drive_log_ms() {
    local line
    line=$(grep -m1 -F -- "$2" "$1") || return 1
    drive_stamp_ms "$line"
}

drive_shot() {
    import -window root "$1" 2>/dev/null
}

drive_click() {
    xdotool mousemove --sync "$1" "$2" click 1
}

# Clicks the launcher page's start control until the update window opens (a busy machine may
# show the page a while after it loaded). LOG is the client's log.
drive_click_start() {
    local log=$1 width height attempt
    read -r width height < <(xdotool getdisplaygeometry)
    local x=$(((width - DRIVE_LAUNCHER_WIDTH) / 2 + DRIVE_START_X))
    local y=$(((height - DRIVE_LAUNCHER_HEIGHT) / 2 + DRIVE_START_Y))
    for attempt in 1 2 3 4 5; do
        drive_click "$x" "$y"
        drive_wait_for "$log" "update window shown" 4 && return 0
    done
    return 1
}

# drive_region_busy FILE WxH+X+Y: true when the region is not a plain colour (its pixels' standard
# deviation is above 2%).
drive_region_busy() {
    local deviation
    deviation=$(convert "$1[$2]" -colorspace Gray -format '%[fx:int(standard_deviation*1000)]' info:)
    ((${deviation:-0} > 20))
}

# drive_region_differs A B WxH+X+Y: true when the region differs between two screenshots
# (compare answers 1 for different images, 2 for an error).
drive_region_differs() {
    local status=0
    compare -metric AE -fuzz 5% "$1[$3]" "$2[$3]" null: 2>/dev/null || status=$?
    ((status == 1))
}

# drive_shot_until FILE REGION SECONDS: screenshots until the region shows something (a window
# that was mapped a moment ago may not be painted yet); false when it never does.
drive_shot_until() {
    local i
    for ((i = 0; i < $3 * 2; i++)); do
        drive_shot "$1"
        drive_region_busy "$1" "$2" && return 0
        sleep 0.5
    done
    return 1
}

# The launcher picture's rectangle on the screen (WxH+X+Y).
drive_launcher_region() {
    local width height
    read -r width height < <(xdotool getdisplaygeometry)
    echo "${DRIVE_LAUNCHER_WIDTH}x${DRIVE_LAUNCHER_HEIGHT}+$(((width - DRIVE_LAUNCHER_WIDTH) / 2))+$(((height - DRIVE_LAUNCHER_HEIGHT) / 2))"
}

# The update window lives a moment only (a tenth of a second with a current cache). To show it,
# the web server's workers are held still while it is on the screen: the client just sees a slow
# server. drive_hold_server SERVERS / drive_release_server; DRIVE_HELD_MS adds up the time held.
DRIVE_HELD=()
DRIVE_HELD_MS=0
drive_hold_server() {
    DRIVE_HELD=($(pgrep -P "$(cat "$1/nginx.pid")"))
    kill -STOP "${DRIVE_HELD[@]}"
    DRIVE_HOLD_START_MS=$(drive_now_ms)
}
drive_release_server() {
    if ((${#DRIVE_HELD[@]})); then
        kill -CONT "${DRIVE_HELD[@]}" 2>/dev/null || true
        DRIVE_HELD=()
        DRIVE_HELD_MS=$((DRIVE_HELD_MS + $(drive_now_ms) - DRIVE_HOLD_START_MS))
    fi
}

# The rectangle (WxH+X+Y) of a window of the size given, centred on the screen, less a margin.
drive_centred_region() {
    local width height
    read -r width height < <(xdotool getdisplaygeometry)
    echo "$(($1 - 2 * $3))x$(($2 - 2 * $3))+$(((width - $1) / 2 + $3))+$(((height - $2) / 2 + $3))"
}
drive_launcher_region() { drive_centred_region "$DRIVE_LAUNCHER_WIDTH" "$DRIVE_LAUNCHER_HEIGHT" 0; }

# drive_flow CLIENT SHOTS SERVERS [ARGUMENTS...]: starts the packaged client (log in
# $LAUNCHER_LOG, standard error in SHOTS/client.err) against the demo servers run in the folder
# SERVERS and takes it through every stage, saving SHOTS/launcher.png (without arguments: the
# launcher, whose start control is then clicked), SHOTS/update.png, SHOTS/game.png and, a moment
# later, SHOTS/game-later.png. Leaves the client running as DRIVE_PID; sets DRIVE_START_MS (client
# started), DRIVE_CLICK_MS (start control clicked) and DRIVE_HELD_MS (servers held still).
drive_flow() {
    local client=$1 shots=$2 servers=$3
    shift 3
    mkdir -p "$shots"
    rm -f "$shots"/*.png
    local pages
    pages=$(grep -c "GET /launcher/launcher.css" "$servers/access.log" 2>/dev/null || true)
    DRIVE_HELD_MS=0
    DRIVE_START_MS=$(drive_now_ms)
    DRIVE_CLICK_MS=$DRIVE_START_MS
    if (($# > 0)); then
        drive_hold_server "$servers"
    fi
    "$client" "$@" 2>"$shots/client.err" &
    DRIVE_PID=$!
    if (($# == 0)); then
        drive_wait_for "$LAUNCHER_LOG" "launcher window shown" 60 || {
            echo "no launcher window" >&2
            return 1
        }
        drive_wait_for "$servers/access.log" "GET /launcher/launcher.css" 30 $((pages + 1)) || true
        # The page pane shows once its page completed.
        local width height
        read -r width height < <(xdotool getdisplaygeometry)
        local page="560x300+$(((width - DRIVE_LAUNCHER_WIDTH) / 2 + 50))+$(((height - DRIVE_LAUNCHER_HEIGHT) / 2 + 110))"
        drive_shot_until "$shots/launcher.png" "$page" 20 || echo "the launcher page is not shown" >&2
        drive_hold_server "$servers"
        DRIVE_CLICK_MS=$(drive_now_ms)
        drive_click_start "$LAUNCHER_LOG" || {
            drive_release_server
            echo "the start control did not hand over" >&2
            return 1
        }
    fi
    drive_wait_for "$LAUNCHER_LOG" "update window shown" 60 || {
        drive_release_server
        echo "no update window" >&2
        return 1
    }
    drive_shot_until "$shots/update.png" "$(drive_centred_region 520 124 20)" 20 ||
        echo "the update window is not painted" >&2
    drive_release_server
    drive_wait_for "$LAUNCHER_LOG" "game window shown" 60 || {
        echo "no game window" >&2
        return 1
    }
    # The demo game puts the count of its resources into the title once it has them all.
    drive_wait_for "$LAUNCHER_LOG" "已载入" 90 || echo "the game movie did not report its resources" >&2
    sleep 1
    drive_shot "$shots/game.png"
    sleep 0.5
    drive_shot "$shots/game-later.png"
}

# Ends the client that drive_flow started.
drive_end_client() {
    if [[ -n ${DRIVE_PID:-} ]]; then
        kill "$DRIVE_PID" 2>/dev/null || true
        wait "$DRIVE_PID" 2>/dev/null || true
        DRIVE_PID=
    fi
}
