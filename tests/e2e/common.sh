# Sourced by the end-to-end scripts, which define settle and fail.

# ImageMagick's convert (/usr/bin/convert where the real one is installed).
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

# require_tools LABEL TOOL... exits, naming it, when a tool is missing.
require_tools() {
    local label=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$label: $tool is missing"; exit 1; }
    done
}

# begin_work makes the script's work directory; on every way out the program, the
# window manager and the X server the script started (app_pid, wm_pid, xvfb_pid) are
# ended and the directory removed.
begin_work() {
    work=$(mktemp -d)
    app_pid=""
    wm_pid=""
    xvfb_pid=""
    trap end_work EXIT
}
end_work() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
#
# start_xvfb SIZE LOG [SIZE1] starts an X server of the script's own, sets xvfb_pid
# and exports DISPLAY, and waits until the server answers. With SIZE1 the server has
# a second screen of that size, :N.1.
#
# The display number is the script's own: a number taken under an flock(1) lock that
# the script holds while it runs, on which no server runs, and which the started
# server then holds itself (its /tmp/.X<N>-lock names it). A server that picks its own
# number (-displayfd) takes no lock file, so two at once could share a number through
# the file system socket and one would later lose it.
#
# The server never resets (-noreset). One that resets when its last running client
# leaves drops every connection still in its set-up: the program, connecting while the
# script's own xdotool came and went, failed with "could not connect to display" though
# the server ran and answered (x_server_check.py shows it).
start_xvfb() {
    local attempt number second=()
    [ -n "${3:-}" ] && second=(-screen 1 "${3}x24")
    for attempt in $(seq 40); do
        number=$((200 + RANDOM % 600))
        if [ -n "${xvfb_lock:-}" ]; then exec {xvfb_lock}>&-; fi
        exec {xvfb_lock}>"/tmp/normodoc-xvfb-$number.lock"
        flock -n "$xvfb_lock" || continue
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 "${1}x24" "${second[@]}" -nolisten tcp -noreset >>"$2" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$number"
        for _ in $(seq 100); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$number-lock")" = "$xvfb_pid" ] &&
                xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        echo "Xvfb on ':$number' did not answer (attempt $attempt)" >>"$2"
    done
    echo "Xvfb did not start"
    cat "$2"
    exit 1
}

# find_window [WHEN] waits up to 10 s for the program's main window and sets `window`
# to its id; else calls the script's `fail` with WHEN appended to the complaint.
find_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Нормодок$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        local server="the X server $DISPLAY (pid ${xvfb_pid:-?}) has ended"
        kill -0 "${xvfb_pid:-0}" 2>/dev/null && server="the X server $DISPLAY (pid $xvfb_pid) runs"
        xdotool getdisplaygeometry >/dev/null 2>&1 && server+=" and answers" || server+=" and does not answer"
        fail "the window did not appear${1:+ $1}; $server"
    fi
}

# type_attribute WORD types WORD into the focused attribute box and presses Enter.
# xdotool types Cyrillic through a remapped key, which a loaded X server can drop;
# when the not-found box then says the attribute was not found, it closes the box and
# types the word again.
type_attribute() {
    local attempt
    for attempt in 1 2 3 4; do
        xdotool key ctrl+a BackSpace
        xdotool type --delay 80 "$1"
        xdotool key Return
        settle
        xdotool search --onlyvisible --name '^ОШИБКА$' >/dev/null 2>&1 || return 0
        xdotool key Return
        settle
    done
    fail "the attribute $1 was not typed whole"
}
