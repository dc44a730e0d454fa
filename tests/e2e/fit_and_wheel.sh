#!/usr/bin/env bash
# The real program in X servers of its own: at a scale too large for the screen the
# window comes at the largest scale that fits, wholly on the screen, and the help
# viewer opens at the screen's right edge, wholly on it too (at 144 and 192 dpi a
# third of a pixel lost in rounding put its last column past a 1024-pixel screen);
# and the mouse wheel over the closed topic box changes nothing during a run unless
# the box has the keyboard focus.
# Usage: fit_and_wheel.sh NORMODOC SHOTS_DIR
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
require_tools "fit and wheel" Xvfb xdotool import "$convert"
begin_work
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

fail() { echo "fit and wheel FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }
settle() { sleep 0.6; }
stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# screen size, the scale asked (QT_SCALE_FACTOR, or the desktop's font resolution as
# QT_FONT_DPI sets it: 144 and 192 dpi are 1.5 and 2), window size expected (the
# design's 632 x 453 at the largest quarter step that fits)
for case in "1024x768 QT_SCALE_FACTOR=2 948x680" "800x600 QT_SCALE_FACTOR=1.5 790x566" \
    "1024x768 QT_SCALE_FACTOR=1.5 948x680" "800x600 QT_SCALE_FACTOR=1 632x453" \
    "1024x768 QT_FONT_DPI=144 948x680" "1024x768 QT_FONT_DPI=192 948x680"; do
    read -r screen asked expected <<<"$case"
    at="at $screen, $asked"
    start_xvfb "$screen" "$work/xvfb.log"
    env "$asked" "$exe" >"$work/app.log" 2>&1 &
    app_pid=$!
    find_window "$at"
    settle
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "${WIDTH}x${HEIGHT}" = "$expected" ] || fail "$at: the window is ${WIDTH}x${HEIGHT}, not $expected"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "${screen%x*}" ] && [ $((Y + HEIGHT)) -le "${screen#*x}" ] ||
        fail "$at: the window at $X,$Y is not wholly on the screen"
    import -window root "$shots/fit_${screen}_${asked}.png"
    # The help viewer from the section menu (its line at 116 in the menu frame): the
    # window leaves no room beside it on these screens.
    xdotool mousemove $(awk -v s="$WIDTH" -v x="$X" -v y="$Y" \
        'BEGIN { s /= 632; printf "%d %d", x + 24 * s, y + (224 + 116 + 8) * s }') click 1
    help=""
    for _ in $(seq 100); do
        help=$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null | head -n1) && [ -n "$help" ] && break
        sleep 0.1
    done
    [ -n "$help" ] || fail "$at: the help viewer did not open"
    settle
    eval "$(xdotool getwindowgeometry --shell "$help")"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le "${screen#*x}" ] && [ $((X + WIDTH)) = "${screen%x*}" ] ||
        fail "$at: the help viewer at $X,$Y, ${WIDTH}x${HEIGHT}, does not end at the screen's right edge wholly on it"
    import -window root "$shots/fit_help_${screen}_${asked}.png"
    stop
done

# The wheel during a run, at scale 1.
start_xvfb 1024x768 "$work/xvfb.log"
"$exe" >"$work/app.log" 2>&1 &
app_pid=$!
find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
same() {
    "$convert" "$shots/$1.png" "$shots/$2.png" -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qx 0
}
settle
xdotool mousemove "$((wx + 24))" "$((wy + 224 + 182 + 8))" click 1  # Изучение документов
settle
xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1  # the topic box
settle
xdotool key --delay 80 Down Down Down Down Down Down  # АЛСН и УКБМ: a run begins
settle
xdotool mousemove "$((wx + 330))" "$((wy + 245))" click 1  # the answer list takes the focus
settle
shot wheel_before
xdotool mousemove "$((wx + 480))" "$((wy + 72))"
settle
xdotool click 5 click 5 click 4
settle
xdotool mousemove "$((wx + 330))" "$((wy + 300))"
settle
shot wheel_after
same wheel_before wheel_after || fail "the wheel over the topic box changed the window during a run"
# With the keyboard focus in the box, the wheel steps the topics.
xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1
settle
shot wheel_focused
xdotool click 5
settle
shot wheel_stepped
same wheel_focused wheel_stepped && fail "the wheel did not step the focused topic box"
stop
echo "fit and wheel passed; screenshots in $shots"
