#!/usr/bin/env bash
# The real program with a question bank file in its data directory: choosing the
# bank's topic in the topic box from the keyboard starts a run, and the question box
# shows the bank's first question where it was empty.
# Usage: file_bank.sh NORMODOC SHOTS_DIR
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
require_tools "file bank" Xvfb xdotool import "$convert"
begin_work
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

fail() { echo "file bank FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }

# The program with its data files beside it, as installed in one folder, and a bank.
prog=$work/prog
mkdir -p "$prog/banks"
bin=$(dirname "$exe")
cp "$exe" "$bin/ALSN.hlp" "$bin/DOCUMENT.MDB" "$prog/"
[ -e "$bin/libnormodoc_print.so" ] && cp "$bin/libnormodoc_print.so" "$prog/"
{
    echo '// Пример для проверки, не правила'
    echo '$CATEGORY: Колесные пары'
    for n in 1 2 3 4 5; do
        printf '\n::В%s::Вопрос о колёсной паре %s {=Верно ~Неверно}\n' "$n" "$n"
    done
} >"$prog/banks/kp.gift"

start_xvfb 1024x768 "$work/xvfb.log"
"$prog/normodoc" >"$work/app.log" 2>&1 &
app_pid=$!
find_window
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X
wy=$Y
# The window's area of the question box, and the whole window.
question() { import -window root -crop "340x28+$((wx + 284))+$((wy + 128))" +repage "$1"; }
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
same() {
    "$convert" "$1" "$2" -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qx 0
}
# wait_until WHAT COMMAND... polls COMMAND until it succeeds; a generous deadline
# only ends a run that would otherwise hang.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        sleep 0.1
    done
    fail "$what did not come"
}
changed_from() { question "$work/now.png" && ! same "$1" "$work/now.png"; }
# Two looks alike in a row: the box is drawn and stays.
settled() {
    question "$work/look.png"
    same "$work/look.png" "$work/settled.png" && return 0
    cp "$work/look.png" "$work/settled.png"
    return 1
}

question "$work/menu.png"
xdotool mousemove "$((wx + 24))" "$((wy + 224 + 182 + 8))" click 1  # Изучение документов
wait_until "the testing panel" changed_from "$work/menu.png"
cp "$work/now.png" "$work/settled.png"
wait_until "the testing panel to settle" settled
shot bank_before
xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1  # the topic box
xdotool key --delay 80 Down Down Down Down  # Колесные пары: the bank's topic
wait_until "a question of the bank in the question box" changed_from "$work/settled.png"
shot bank_run
echo "file bank passed; screenshots in $shots"
