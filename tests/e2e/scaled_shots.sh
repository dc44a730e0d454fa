#!/usr/bin/env bash
# Screenshots of the real program at the scale factors 1, 1.5 and 2: the start
# screen, a question on display, browse mode and a listing, into SHOTS_DIR as
# <state>_x<scale>.png. Checks the window's size and a list border at each scale.
# Usage: scaled_shots.sh NORMODOC SHOTS_DIR
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
require_tools "scaled screenshots" Xvfb xdotool import convert
begin_work

start_xvfb 1400x1000 "$work/xvfb.log"
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

fail() { echo "scaled screenshots FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }
settle() { sleep 0.6; }

for scale in 1 1.5 2; do
    QT_SCALE_FACTOR=$scale "$exe" >"$work/app.log" 2>&1 &
    app_pid=$!
    find_window "at scale $scale"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    want_w=$(awk -v s="$scale" 'BEGIN { printf "%d", 632 * s + 0.5 }')
    want_h=$(awk -v s="$scale" 'BEGIN { printf "%d", 453 * s + 0.5 }')
    [ "$WIDTH" -ge $((want_w - 1)) ] && [ "$WIDTH" -le "$want_w" ] &&
        [ "$HEIGHT" -ge $((want_h - 1)) ] && [ "$HEIGHT" -le "$want_h" ] ||
        fail "window is ${WIDTH}x${HEIGHT} at scale $scale, not ${want_w}x${want_h}"
    # A point of the window in its own (unscaled) pixels.
    at() { awk -v s="$scale" -v x="$1" -v y="$2" -v wx="$X" -v wy="$Y" \
        'BEGIN { printf "%d %d", wx + x * s, wy + y * s }'; }
    shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$shots/$1_x$scale.png"; }
    settle
    shot start
    xdotool mousemove $(at 24 414) click 1  # Изучение документов и проверка знаний
    settle
    xdotool mousemove $(at 480 72) click 1  # the topic box
    settle
    xdotool key --delay 80 Down Down Down Down Down Down
    settle
    xdotool mousemove $(at 330 245) click 1  # tick the first answer line
    settle
    shot question
    xdotool mousemove $(at 24 396) click 1  # Ускоренный поиск документов
    settle
    shot browse
    xdotool mousemove $(at 303 409) click 1  # search mode
    settle
    type_attribute 'МИРОШКО'
    # The listing's border, one line at the design scale, is floor(scale) device
    # pixels wide on the left and at the bottom (the list lies at 279, 107 in the
    # window, 347 x 80).
    line=$(awk -v s="$scale" 'BEGIN { printf "%d", (s < 2 ? 1 : int(s)) }')
    across() {  # black device pixels in a strip: x y width height, unscaled (0: one device pixel)
        local geometry
        geometry=$(awk -v s="$scale" -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
            'BEGIN { printf "%dx%d+%d+%d", (w ? w * s + 0.5 : 1), (h ? h * s + 0.5 : 1), x * s + 0.5, y * s + 0.5 }')
        convert "$shots/listing_x$scale.png" -crop "$geometry" txt:- | grep -c '#000000' || true
    }
    # A loaded machine may paint the listing late: look again a few times.
    for _ in 1 2 3 4 5 6; do
        shot listing
        [ "$(across 277 147 4 0)" = "$line" ] && [ "$(across 579 184 0 4)" = "$line" ] && break
        sleep 0.5
    done
    [ "$(across 277 147 4 0)" = "$line" ] || fail "the listing's left edge is not $line px at scale $scale"
    [ "$(across 579 184 0 4)" = "$line" ] || fail "the listing's bottom edge is not $line px at scale $scale"
    xdotool mousemove $(at 24 434) click 1  # Выход из программы
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then fail "program did not end at scale $scale"; fi
    wait "$app_pid" || fail "program exited with an error at scale $scale"
    app_pid=""
done
echo "scaled screenshots in $shots"
