# The headless main job: scripts/demo.sh --headless sources this file.
source "$(dirname "${BASH_SOURCE[0]}")/drive.sh"

# demo_headless_run CLIENT SHOTS ACCESS_LOG [ARGUMENTS...]: runs the client on its own virtual
# display through every stage, with a screenshot of each in SHOTS, then ends it.
demo_headless_run() {
    local client=$1 shots=$2 access=$3
    shift 3
    drive_start_display
    echo "virtual display $DISPLAY"
    local status=0
    drive_flow "$client" "$shots" "$access" "$@" || status=$?
    drive_end_client
    local first
    if first=$(drive_log_ms "$LAUNCHER_LOG" "movie command"); then
        echo "client start to the game movie's first call: $((first - DRIVE_START_MS)) ms"
    fi
    ls "$shots"
    return "$status"
}
