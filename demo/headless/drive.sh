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
    local file=$1 text=$2 seconds=$3 count=${4:-1} i
    for ((i = 0; i < seconds * 50; i++)); do
        if (($(grep -cF -- "$text" "$file" 2>/dev/null || true) >= count)); then
            return 0
        fi
        sleep 0.02
    done
    return 1
}

# Milliseconds since the epoch, now or of a log line's stamp ("2026-01-01 12:00:00.123 ...").
drive_now_ms() { date +%s%3N; }
drive_stamp_ms() { date -d "${1:0:23}" +%s%3N; }

# The stamp in milliseconds of the first log line holding TEXT after line FROM (default 0).
drive_log_ms() {
    local file=$1 text=$2 from=${3:-0} line
    line=$(tail -n +"$((from + 1))" "$file" | grep -m1 -F -- "$text") || return 1
    drive_stamp_ms "$line"
}

drive_shot() {
    import -window root "$1" 2>/dev/null
}

# drive_shot_paused PID FILE: holds the client still while the screen is captured, so a window
# that lives only a moment is caught as it is.
drive_shot_paused() {
    kill -STOP "$1" 2>/dev/null || true
    drive_shot "$2"
    kill -CONT "$1" 2>/dev/null || true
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
    ((deviation > 20))
}

# drive_region_differs A B WxH+X+Y: true when the region differs between two screenshots.
drive_region_differs() {
    local changed
    changed=$(compare -metric AE -fuzz 5% "$1[$3]" "$2[$3]" null: 2>&1 || true)
    [[ ${changed%% *} != 0 ]]
}

# drive_flow CLIENT SHOTS ACCESS_LOG [ARGUMENTS...]: starts the packaged client (log in
# $LAUNCHER_LOG, standard error in SHOTS/client.err) and takes it through every stage, saving
# SHOTS/launcher.png (without arguments: the launcher, whose start control is then clicked),
# SHOTS/update.png, SHOTS/game.png and, a moment later, SHOTS/game-later.png. ACCESS_LOG is the
# web server's, where the launcher page's loading is seen. Leaves the client running as
# DRIVE_PID; sets DRIVE_START_MS (client started) and DRIVE_CLICK_MS (start control clicked).
drive_flow() {
    local client=$1 shots=$2 access=$3
    shift 3
    mkdir -p "$shots"
    rm -f "$shots"/*.png
    DRIVE_START_MS=$(drive_now_ms)
    DRIVE_CLICK_MS=
    "$client" "$@" 2>"$shots/client.err" &
    DRIVE_PID=$!
    if (($# == 0)); then
        drive_wait_for "$LAUNCHER_LOG" "launcher window shown" 60 || {
            echo "no launcher window" >&2
            return 1
        }
        drive_wait_for "$access" "GET /launcher/launcher.css" 30 || true
        # The page pane shows once its page completed: give it a moment to paint.
        sleep 1.5
        drive_shot "$shots/launcher.png"
        DRIVE_CLICK_MS=$(drive_now_ms)
        drive_click_start "$LAUNCHER_LOG" || {
            echo "the start control did not hand over" >&2
            return 1
        }
    fi
    drive_wait_for "$LAUNCHER_LOG" "update window shown" 60 || {
        echo "no update window" >&2
        return 1
    }
    sleep 0.05
    drive_shot_paused "$DRIVE_PID" "$shots/update.png"
    drive_wait_for "$LAUNCHER_LOG" "game window shown" 60 || {
        echo "no game window" >&2
        return 1
    }
    # The demo game puts the count of its resources into the title once it has them all.
    drive_wait_for "$LAUNCHER_LOG" "已载入" 60 || echo "the game movie did not report its resources" >&2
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
