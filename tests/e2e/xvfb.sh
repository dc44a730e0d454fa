# Sourced by the end-to-end scripts: start_xvfb SIZE LOG starts an X server of the
# script's own on a display number the server picks itself (no two scripts running at
# once can take the same one), sets xvfb_pid and exports DISPLAY, and waits until the
# server answers.
start_xvfb() {
    local numbers
    numbers=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$numbers" >"$2" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q . "$numbers" 2>/dev/null && break
        sleep 0.05
    done
    display=":$(head -n1 "$numbers")"
    rm -f "$numbers"
    [ "$display" != ":" ] || { echo "Xvfb did not start"; cat "$2"; exit 1; }
    export DISPLAY=$display
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}
