#!/usr/bin/env bash
# The real program with NORMODOC_DATABASE set, in an X server of its own: it browses
# the catalogue that the test cluster serves, follows the moves on the server, and
# reports a lost connection and an unreachable server in the data control's box; and
# through a fault proxy, a link that goes dead while browsing: the window shows that
# it waits, the box comes at the deadline, and the next move after the link is back
# reads on from the record on display.
# Usage: run_server_e2e.sh NORMODOC SHOTS_DIR CLUSTER_STATE FAULT_PROXY
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"
dir=$(sed -n 's/^dir=//p' "$3")
port=$(sed -n 's/^port=//p' "$3")
[ -n "$dir" ] && [ -n "$port" ] || { echo "server end-to-end: no test cluster in $3"; exit 1; }
proxy_exe=$(realpath "$4")

# shellcheck source=../e2e/common.sh
source "$(dirname "$0")/../e2e/common.sh"
require_tools "server end-to-end" Xvfb xdotool import "$convert" psql
begin_work

# The program alone in a directory of its own: no DOCUMENT.MDB beside it, so every
# record on display comes from the server.
cp "$exe" "$work/normodoc"

start_xvfb 1024x768 "$work/xvfb.log"
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

fail() { echo "server end-to-end FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }
admin() { psql -X -q -At -h "$dir" -p "$port" -U postgres -d normodoc -c "$1"; }
name=normodoc_e2e_$$
# The last statement the program's session ran on the server.
last_query() { admin "SELECT query FROM pg_stat_activity WHERE application_name = '$name'"; }

launch() {
    NORMODOC_DATABASE=$1 "$work/normodoc" >"$work/app.log" 2>&1 &
    app_pid=$!
}
start() {
    launch "$1"
    find_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X
    wy=$Y
}
stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
settle() { sleep 0.6; }
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
has_text() {
    "$convert" "$shots/$1.png" -crop "$2" +repage -format '%[fx:minima.intensity<0.3?1:0]' info: | grep -q 1
}
numlab=170x15+367+168
click_menu() { xdotool mousemove "$((wx + 24))" "$((wy + 224 + $1 + 8))" click 1; settle; }
# The data control's buttons: its left edge, in pixels within the window, plus x.
click_data() { xdotool mousemove "$((wx + 300 + $1))" "$((wy + 440))" click 1; settle; }
data_box() { xdotool search --onlyvisible --name '^Просмотреть документы$' 2>/dev/null | head -n1; }

start "postgresql://normodoc_reader:reader@127.0.0.1:$port/normodoc?application_name=$name"
settle
[ -z "$(data_box)" ] || fail "a data control box at start-up: the server was not read"
click_menu 164  # Ускоренный поиск документов
shot server_first
has_text server_first "$numlab" || fail "no record on display from the server"
last_query | grep -q 'ORDER BY "position" LIMIT 1' || fail "first record not read from the server: $(last_query)"

click_data 188  # next
shot server_next
last_query | grep -q '"position" > \$1' || fail "the move did not reach the server: $(last_query)"
"$convert" "$shots/server_first.png" "$shots/server_next.png" -crop "$numlab" +repage \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qv '^0$' ||
    fail "the record number did not change with the move"
click_data 207  # last
shot server_last
last_query | grep -q 'DESC LIMIT 1' || fail "the move to the last record did not reach the server"
has_text server_last "$numlab" || fail "no record on display after the move to the last"

# The connection lost while browsing: one box, and the record on display stays.
admin "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '$name'" >/dev/null
click_data 9  # first
box=$(data_box)
[ -n "$box" ] || fail "no box for the lost connection"
import -window root "$shots/server_lost.png"
xdotool key Return
settle
[ -z "$(data_box)" ] || fail "the box for the lost connection did not close"
shot server_after_loss
has_text server_after_loss "$numlab" || fail "the record on display went away with the loss"
"$convert" "$shots/server_last.png" "$shots/server_after_loss.png" -crop "$numlab" +repage \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qx '0' ||
    fail "the record number changed with the failed move"
click_data 188
[ -z "$(data_box)" ] || fail "the lost connection was reported twice"
stop

# A dead link while browsing, through the fault proxy (commands on its standard input).
coproc proxy { "$proxy_exe" 127.0.0.1 "$port"; }
read -r proxy_port <&"${proxy[0]}"
proxy_say() { echo "$1" >&"${proxy[1]}" && read -r answer <&"${proxy[0]}" && [ "$answer" = ok ]; }
start "postgresql://normodoc_reader:reader@127.0.0.1:$proxy_port/normodoc?application_name=$name"
settle
click_menu 164
click_data 188  # next: the second record
shot server_before_fault
has_text server_before_fault "$numlab" || fail "no record on display through the proxy"
proxy_say stall || fail "the fault proxy did not stall"
began=$(date +%s%N)
click_data 188  # waits for the dead link
sleep 0.5
shot server_waiting
"$convert" "$shots/server_before_fault.png" "$shots/server_waiting.png" -crop 330x30+287+104 +repage \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qv '^0$' ||
    fail "the window did not show that it waits"
box=""
for _ in $(seq 100); do box=$(data_box) && [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box at the deadline of a dead link"
waited=$(( ($(date +%s%N) - began) / 1000000 ))
echo "server end-to-end: the dead link's box after $waited ms"
[ "$waited" -ge 4500 ] || fail "the box came before the deadline ($waited ms)"
import -window root "$shots/server_deadline.png"
xdotool key Return
settle
proxy_say pass || fail "the fault proxy did not pass again"
click_data 188  # connects anew and reads on from the record on display
[ -z "$(data_box)" ] || fail "a box for the move after the link came back"
shot server_after_fault
"$convert" "$shots/server_before_fault.png" "$shots/server_after_fault.png" -crop "$numlab" +repage \
    -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qv '^0$' ||
    fail "the move after the link came back did not read on"
# Escape gives up a wait at once, with the same box.
proxy_say stall || fail "the fault proxy did not stall"
click_data 188
sleep 0.3
began=$(date +%s%N)
xdotool key Escape
box=""
for _ in $(seq 30); do box=$(data_box) && [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box after Escape in a wait"
waited=$(( ($(date +%s%N) - began) / 1000000 ))
echo "server end-to-end: the box after Escape in $waited ms"
import -window root "$shots/server_escape.png"
xdotool key Return
settle
[ -z "$(data_box)" ] || fail "the box after Escape did not close"
proxy_say pass || fail "the fault proxy did not pass again"
stop
exec {proxy[1]}>&-

# An unreachable server: the box comes up when browsing starts, not before.
start "host=127.0.0.1 port=1 dbname=normodoc user=normodoc_reader"
settle
[ -z "$(data_box)" ] || fail "the server was asked before browsing started"
click_menu 164
box=""
for _ in $(seq 50); do box=$(data_box) && [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box for an unreachable server"
import -window root "$shots/server_unreachable.png"
xdotool key Return
settle
[ -z "$(data_box)" ] || fail "the box for the unreachable server did not close"
stop
# Without the variable and without DOCUMENT.MDB: the box for the missing file comes
# over the shown window, never before it.
"$work/normodoc" >"$work/app.log" 2>&1 &
app_pid=$!
box=""
for _ in $(seq 100); do box=$(data_box) && [ -n "$box" ] && break; sleep 0.1; done
[ -n "$box" ] || fail "no box for the missing database file"
xdotool search --onlyvisible --name '^Нормодок$' >/dev/null 2>&1 ||
    fail "the box for the missing database file came before the window"
import -window root "$shots/database_missing.png"
xdotool key Return
stop
echo "server end-to-end passed; screenshots in $shots"
