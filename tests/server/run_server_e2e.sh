#!/usr/bin/env bash
# The real program with NORMODOC_DATABASE set, in an X server of its own: it browses
# the catalogue that the test cluster serves, follows the moves on the server, and
# reports a lost connection and an unreachable server in the data control's box; and
# through a fault proxy, a link that goes dead while browsing: the window shows that
# it waits, the box comes at the deadline, and the next move after the link is back
# reads on from the record on display.
# With POOLER_STATE (tools/pg-test-pooler.sh: pgbouncer in transaction mode, a pool of
# one server connection) all of it through that pooler, the fault proxy then between
# the program and the pooler, as a workstation's network is. The program logs in as a
# role of the script's own, so that the pool's one server connection is its alone
# whatever else uses the pooler, and each move is looked for on that connection, which
# pgbouncer gives the client's application_name. The unreachable server and the
# missing file are the direct run's only: nothing of a pooler is in them.
# Usage: run_server_e2e.sh NORMODOC SHOTS_DIR CLUSTER_STATE FAULT_PROXY [POOLER_STATE]
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"
dir=$(sed -n 's/^dir=//p' "$3")
port=$(sed -n 's/^port=//p' "$3")
[ -n "$dir" ] && [ -n "$port" ] || { echo "server end-to-end: no test cluster in $3"; exit 1; }
pooler_port=""
if [ -n "${5:-}" ]; then
    pooler_port=$(sed -n 's/^port=//p' "$5")
    [ -n "$pooler_port" ] || { echo "server end-to-end: no pooler in $5"; exit 1; }
fi
proxy_exe=$(realpath "$4")
# The query's deadline, as the program has it.
query_deadline=$(sed -n 's/.*kQueryDeadline{\([0-9]*\)};.*/\1/p' \
    "$(dirname "$0")/../../storage/postgres_database.h")
[ -n "$query_deadline" ] || { echo "server end-to-end: no kQueryDeadline in postgres_database.h"; exit 1; }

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
user=normodoc_reader
target=$port  # where the program connects
run=server    # the screenshots' names begin with it
if [ -n "$pooler_port" ]; then
    user=normodoc_e2e_$$
    target=$pooler_port
    run=server_pgbouncer
    admin "CREATE ROLE $user LOGIN PASSWORD 'reader' IN ROLE normodoc_reader"
fi
session() { admin "SELECT $1 FROM pg_stat_activity WHERE application_name = '$name' AND usename = '$user'"; }
# The last statement the program's session ran on the server, and its server process.
last_query() { session query; }
backend() { session pid; }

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
# Every step waits for what it expects, up to a deadline, never for a fixed time that
# a loaded machine can outlast.
# until_ok TENTHS CMD...: runs CMD every 0.1 s until it succeeds, at most TENTHS times.
until_ok() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
has_text() {
    "$convert" "$shots/$1.png" -crop "$2" +repage -format '%[fx:minima.intensity<0.3?1:0]' info: | grep -q 1
}
# differ A B REGION: whether two screenshots differ in the region.
differ() {
    "$convert" "$shots/$1.png" "$shots/$2.png" -crop "$3" +repage \
        -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qv '^0$'
}
numlab=170x15+367+168
# shot_until NAME CHECK...: takes the screenshot NAME until CHECK holds of it.
shot_until() {
    local name=$1
    shift
    for _ in $(seq 100); do
        shot "$name"
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
query_is() { last_query | grep -q "$1"; }
click_menu() { xdotool mousemove "$((wx + 24))" "$((wy + 224 + $1 + 8))" click 1; }
# The data control's buttons: its left edge, in pixels within the window, plus x.
click_data() { xdotool mousemove "$((wx + 300 + $1))" "$((wy + 440))" click 1; }
data_box() { xdotool search --onlyvisible --name '^Просмотреть документы$' 2>/dev/null | head -n1; }
box_up() { box=$(data_box) && [ -n "$box" ]; }
no_box() { [ -z "$(data_box)" ]; }
# Closes the box with Return once it has the keyboard focus, and waits until it is gone.
close_box() {
    until_ok 50 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]' ||
        fail "the box did not take the keyboard focus"
    xdotool key Return
    until_ok 50 no_box || fail "$1"
}
# Whether the window is idle: a move in flight would show the busy line by now.
settled() { sleep 0.3; }

start "postgresql://$user:reader@127.0.0.1:$target/normodoc?application_name=$name"
settled
no_box || fail "a data control box at start-up"
[ -z "$(last_query)" ] || fail "the server was asked before browsing started"
click_menu 164  # Ускоренный поиск документов
shot_until "${run}_first" has_text "${run}_first" "$numlab" || fail "no record on display from the server"
until_ok 50 query_is 'ORDER BY "position" LIMIT 1' || fail "first record not read from the server: $(last_query)"

click_data 188  # next
shot_until "${run}_next" differ "${run}_first" "${run}_next" "$numlab" ||
    fail "the record number did not change with the move"
until_ok 50 query_is '"position" > \$1' || fail "the move did not reach the server: $(last_query)"
click_data 207  # last
until_ok 50 query_is 'DESC LIMIT 1' || fail "the move to the last record did not reach the server"
shot_until "${run}_last" differ "${run}_next" "${run}_last" "$numlab" || fail "no move to the last record"
has_text "${run}_last" "$numlab" || fail "no record on display after the move to the last"

if [ -z "$pooler_port" ]; then
    # The connection lost while browsing: one box, and the record on display stays.
    admin "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '$name'" >/dev/null
    click_data 9  # first
    until_ok 100 box_up || fail "no box for the lost connection"
    import -window root "$shots/${run}_lost.png"
    close_box "the box for the lost connection did not close"
    shot "${run}_after_loss"
    has_text "${run}_after_loss" "$numlab" || fail "the record on display went away with the loss"
    differ "${run}_last" "${run}_after_loss" "$numlab" && fail "the record number changed with the failed move"
    click_data 188  # connects anew; at the last record there is nowhere further to go
    until_ok 50 eval '[ -n "$(last_query)" ]' || fail "the move after the loss did not connect anew"
    settled
    no_box || fail "a box for the move after the connection came back"
else
    # The pooler's server connection lost between two moves: pgbouncer takes a new one
    # for the next transaction, unless the move came before it saw the loss, which
    # then ends the program's link too. One box at most, and the move reads either way.
    lost=$(backend)
    admin "SELECT pg_terminate_backend($lost)" >/dev/null
    click_data 9  # first
    at_first() { shot "${run}_after_loss" && ! differ "${run}_first" "${run}_after_loss" "$numlab"; }
    until_ok 100 eval 'box_up || at_first' || fail "neither a box nor the move after the loss"
    if box_up; then
        echo "server end-to-end: a box for the pooler's lost server connection"
        import -window root "$shots/${run}_lost.png"
        close_box "the box for the lost server connection did not close"
        click_data 9
        until_ok 100 at_first || fail "the move after the box did not read"
    fi
    settled
    no_box || fail "a second box for one lost server connection"
    until_ok 50 eval '[ -n "$(backend)" ] && [ "$(backend)" != "$lost" ]' ||
        fail "the move after the loss did not reach a new server connection"
    query_is 'ORDER BY "position" LIMIT 1' || fail "the move after the loss read elsewhere: $(last_query)"
fi
stop

# A dead link while browsing, through the fault proxy (commands on its standard input).
coproc proxy { "$proxy_exe" 127.0.0.1 "$target"; }
read -r proxy_port <&"${proxy[0]}"
proxy_say() { echo "$1" >&"${proxy[1]}" && read -r answer <&"${proxy[0]}" && [ "$answer" = ok ]; }
start "postgresql://$user:reader@127.0.0.1:$proxy_port/normodoc?application_name=$name"
click_menu 164
shot_until "${run}_proxy_first" has_text "${run}_proxy_first" "$numlab" || fail "no record through the proxy"
click_data 188  # next: the second record
shot_until "${run}_before_fault" differ "${run}_proxy_first" "${run}_before_fault" "$numlab" ||
    fail "no move through the proxy"
proxy_say stall || fail "the fault proxy did not stall"
began=$(date +%s%N)
click_data 188  # waits for the dead link
# The waiting line over the record's title, after half a second.
shot_until "${run}_waiting" differ "${run}_before_fault" "${run}_waiting" 330x30+287+104 ||
    fail "the window did not show that it waits"
until_ok 100 box_up || fail "no box at the deadline of a dead link"
waited=$(( ($(date +%s%N) - began) / 1000000 ))
echo "server end-to-end: the dead link's box after $waited ms"
[ "$waited" -ge $((query_deadline * 1000 - 100)) ] ||
    fail "the box came before the deadline of ${query_deadline} s ($waited ms)"
import -window root "$shots/${run}_deadline.png"
close_box "the box for the dead link did not close"
proxy_say pass || fail "the fault proxy did not pass again"
click_data 188  # connects anew and reads on from the record on display
shot_until "${run}_after_fault" differ "${run}_before_fault" "${run}_after_fault" "$numlab" ||
    fail "the move after the link came back did not read on"
no_box || fail "a box for the move after the link came back"
# Escape gives up a wait at once, with the same box.
proxy_say stall || fail "the fault proxy did not stall"
click_data 188
shot_until "${run}_waiting_again" differ "${run}_after_fault" "${run}_waiting_again" 330x30+287+104 ||
    fail "the window did not show that it waits"
began=$(date +%s%N)
xdotool key Escape
until_ok 30 box_up || fail "no box after Escape in a wait"
waited=$(( ($(date +%s%N) - began) / 1000000 ))
echo "server end-to-end: the box after Escape in $waited ms"
import -window root "$shots/${run}_escape.png"
close_box "the box after Escape did not close"
proxy_say pass || fail "the fault proxy did not pass again"
# The link cut: one box, and the next move connects anew and reads on.
click_data 188
shot_until "${run}_before_cut" differ "${run}_after_fault" "${run}_before_cut" "$numlab" ||
    fail "no move after Escape"
proxy_say close || fail "the fault proxy did not close the link"
click_data 188
until_ok 100 box_up || fail "no box for the link cut"
close_box "the box for the link cut did not close"
click_data 188
shot_until "${run}_after_cut" differ "${run}_before_cut" "${run}_after_cut" "$numlab" ||
    fail "the move after the link was cut did not read on"
no_box || fail "a box for the move after the link was cut"
stop
exec {proxy[1]}>&-
if [ -n "$pooler_port" ]; then
    echo "server end-to-end through the pooler passed; screenshots in $shots"
    exit 0
fi

# An unreachable server: the box comes up when browsing starts, not before.
start "host=127.0.0.1 port=1 dbname=normodoc user=normodoc_reader"
settled
no_box || fail "the server was asked before browsing started"
click_menu 164
until_ok 50 box_up || fail "no box for an unreachable server"
import -window root "$shots/server_unreachable.png"
close_box "the box for the unreachable server did not close"
stop

# Without the variable and without DOCUMENT.MDB: the box for the missing file comes
# over the shown window, never before it.
"$work/normodoc" >"$work/app.log" 2>&1 &
app_pid=$!
until_ok 100 box_up || fail "no box for the missing database file"
xdotool search --onlyvisible --name '^Нормодок$' >/dev/null 2>&1 ||
    fail "the box for the missing database file came before the window"
import -window root "$shots/database_missing.png"
close_box "the box for the missing database file did not close"
stop
echo "server end-to-end passed; screenshots in $shots"
