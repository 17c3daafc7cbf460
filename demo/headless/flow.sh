# The headless main job: scripts/demo.sh --headless sources this file.
source "$(dirname "${BASH_SOURCE[0]}")/drive.sh"

# demo_headless_run CLIENT SHOTS SERVERS [ARGUMENTS...]: runs the client against the demo servers
# run in the folder SERVERS on its own virtual display through every stage, with a screenshot of
# each in SHOTS, then ends it.
demo_headless_run() {
    local client=$1 shots=$2 servers=$3
    shift 3
    drive_start_display
    echo "virtual display $DISPLAY"
    local status=0
    drive_flow "$client" "$shots" "$servers" "$@" || status=$?
    drive_end_client
    local first
    if first=$(drive_log_ms "$LAUNCHER_LOG" "movie command"); then
        # Less the time the servers were held still for the update window's screenshot.
        echo "client start to the game movie's first call: $((first - DRIVE_START_MS - DRIVE_HELD_MS)) ms" \
            "(game window shown to the first call: $((first - $(drive_log_ms "$LAUNCHER_LOG" "game window shown"))) ms)"
        if ((DRIVE_CLICK_MS != DRIVE_START_MS)); then
            echo "click on the start control to the game movie's first call: $((first - DRIVE_CLICK_MS - DRIVE_HELD_MS)) ms"
        fi
    fi
    ls "$shots"
    return "$status"
}
