#!/usr/bin/env bash
# Compares the start screen under Windows with the Linux one, both 632 x 453 screenshots
# of the window: the photograph must be the same pixels, and each text of the left
# column must take the same place, so the face has the same metrics (its letters may
# be smoothed differently). Writes the difference image into OUT_DIR.
# Usage: compare_start_screens.sh LINUX.png WINDOWS.png OUT_DIR
set -euo pipefail
linux=$1
windows=$2
out=$3
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
failed=0
fail() { echo "start screen: $*"; failed=1; }

for shot in "$linux" "$windows"; do
    [ "$(identify -format '%wx%h' "$shot")" = 632x453 ] || fail "$shot is not 632 x 453"
done
compare -metric AE "$linux" "$windows" "$out/start_difference.png" 2>"$out/start_difference.txt" || true

# The photograph, inside its frame.
photo=348x441+278+6
"$convert" "$linux" -crop $photo +repage "$out/start_photo_linux.png"
"$convert" "$windows" -crop $photo +repage "$out/start_photo_windows.png"
differ=$(compare -metric AE "$out/start_photo_linux.png" "$out/start_photo_windows.png" null: 2>&1 || true)
[ "$differ" = 0 ] || fail "the photograph differs in $differ pixels"

# The box around what is not the grey face in a region: width height left top.
ink() {
    "$convert" "$1" -crop "$2" +repage -bordercolor 'rgb(192,192,192)' -border 1 -fuzz 12% -trim \
        -format '%w %h %X %Y' info: 2>/dev/null
}
# The texts of the left column: the credits, the title and the menu's twelve lines
# (from the layout: the lines 16 pixels apart, the last two further).
regions="250x50+10+16 250x30+10+100"
for top in 244 260 276 292 308 324 340 356 372 388 406 426; do regions+=" 224x16+36+$top"; done
for region in $regions; do
    read -r lw lh lx ly <<<"$(ink "$linux" "$region")"
    read -r ww wh wx wy <<<"$(ink "$windows" "$region")"
    # The same place to a pixel or two: smoothing may add or take a pixel at an edge.
    for d in $((lw - ww)) $((lh - wh)) $((lx - wx)) $((ly - wy)); do
        [ "${d#-}" -le 2 ] || { fail "the text in $region is ${ww}x${wh}+${wx}+${wy}, on Linux ${lw}x${lh}+${lx}+${ly}"; break; }
    done
done
[ "$failed" = 0 ] && echo "start screen as on Linux: the same photograph, the texts in the same places"
exit "$failed"
