# Sourced: a private virtual display for a run.
#   xvfb_start [dpi]   starts Xvfb on a free display number and exports DISPLAY
#   xvfb_stop

xvfb_start() {
    local dpi=${1:-96} n
    for n in $(seq 91 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x800x24 -dpi "$dpi" -nolisten tcp >/dev/null 2>&1 &
        VORLANE_XVFB_PID=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
            sleep 0.1
        done
        kill "$VORLANE_XVFB_PID" 2>/dev/null || true
    done
    echo "could not start a virtual display" >&2
    return 1
}

xvfb_stop() {
    [ -n "${VORLANE_XVFB_PID:-}" ] || return 0
    kill "$VORLANE_XVFB_PID" 2>/dev/null || true
    wait "$VORLANE_XVFB_PID" 2>/dev/null || true
    unset VORLANE_XVFB_PID
}
