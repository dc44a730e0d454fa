#!/usr/bin/env bash
# The real program with instructors' banks in its data directory, under a window
# manager and with the accessibility bus up before it starts, as on a desktop where a
# screen reader runs from log-in, and in a Russian locale (ru_RU.UTF-8, made with
# localedef where the machine lacks it), whose decimal separator is the comma. The
# topic "Колесные пары" has a good file, one with a weight written with a comma
# (~%33,3%, which the locale's strtod would take), and a hidden file of binary junk as
# a Mac leaves it (._kp.gift). Choosing the topic from the keyboard shows one box that
# names the file with the comma, its line and its fault, and nothing of the hidden
# file (bank_left_out.png); closed with Return, the good file's study run goes on:
# answers ticked by a screen reader's press and judged with Return, among them a
# question whose right answer is three lines weighted the Moodle way, ~%33.33333%
# with a dot; one answer ticked wrong with the mouse and judged with the keypad's
# Enter, which opens the question's feedback in the help viewer, titled by the
# question's title and its markup shown as written; the run ends with the right
# count. Then a question of another bank, too long for the question box and with
# answer lines wider than the list, at the scale factors 1, 1.5 and 2
# (bank_long_x<scale>.png).
# Usage: file_bank.sh NORMODOC SHOTS_DIR
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"
here=$(dirname "$(realpath "$0")")

# shellcheck source=common.sh
source "$here/common.sh"
require_tools "file bank" Xvfb xdotool import "$convert" dbus-run-session \
    dbus-update-activation-environment openbox wmctrl locale localedef
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "file bank: at-spi2-core is missing"; exit 1; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "file bank: python3-pyatspi is missing"; exit 1; }

# A session bus of our own, on which the accessibility bus is started.
if [ -z "${NORMODOC_E2E_SESSION:-}" ]; then
    export NORMODOC_E2E_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

begin_work
# The accessibility bus keeps its socket in this run's own runtime directory.
dbus-update-activation-environment XDG_RUNTIME_DIR="$work"
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

fail() { echo "file bank FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }

# The program runs in ru_RU.UTF-8: the system's, or else one of the run's own made
# with localedef, found through LOCPATH.
ru=(LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
if ! locale -a 2>/dev/null | grep -qixE 'ru_RU\.utf-?8'; then
    mkdir -p "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.log" 2>&1 ||
        fail "localedef could not make ru_RU.UTF-8"
    ru+=(LOCPATH="$work/locale")
fi
[ "$(env "${ru[@]}" locale -k decimal_point 2>&1)" = 'decimal_point=","' ] ||
    fail "ru_RU.UTF-8 is not there: locale reads '$(env "${ru[@]}" locale -k decimal_point 2>&1)'"

# The program with its data files beside it, as installed in one folder, and the banks.
prog=$work/prog
mkdir -p "$prog/banks"
bin=$(dirname "$exe")
cp "$exe" "$bin/ALSN.hlp" "$bin/DOCUMENT.MDB" "$prog/"
[ -e "$bin/libnormodoc_print.so" ] && cp "$bin/libnormodoc_print.so" "$prog/"
# Five questions, each asked once in a study run; "Верно" are the right lines: of
# "Бандаж" three, weighted as Moodle writes a third. Only the question with feedback
# is answered wrong, by its first line.
cat >"$prog/banks/kp.gift" <<'EOF'
// Для проверки программы, не правила
$CATEGORY: Колесные пары

::Прокат::Вопрос 1 {=Верно ~Неверно}

::Ползун::Вопрос 2 {~Неверно =Верно ~Неверно}

::Толщина гребня::Вопрос с пояснением {
  ~Неверно
  =Верно
  ####Ответ <b>не</b> верен: гребень & обод измеряют шаблоном.
}

::Бандаж::Вопрос 4 {~%33.33333%Верно ~Неверно ~%33.33333%Верно ~%33.33333%Верно}

::Ось::Вопрос 5 {~Неверно ~Неверно ~Неверно =Верно}
EOF
# Another file of the topic, left out whole for the weight written with a comma on
# its line 4, and a file the Finder leaves beside a copied one, which is no bank.
cat >"$prog/banks/kp_2.gift" <<'EOF'
// Для проверки программы, не правила
$CATEGORY: Колесные пары

::Обод::Вопрос из файла с ошибкой {~%33,3%Верно ~%33,3%Верно ~%33,3%Верно ~Неверно}
EOF
printf '\0\5\26\7\0\2\0\0Mac OS X        \0\2\0\0\0\11\0\0\0\62\0\0\16\260\377\376{=\0' >"$prog/banks/._kp.gift"
# How the box about it begins, as the tree writes a line break.
left_out="Файлы банков вопросов с ошибками пропущены целиком; вопросы остальных файлов раздела «Колесные пары» задаются.\\nФайл «$prog/banks/kp_2.gift», строка 4: неверный вес «%33,3...»: "
feedback_page='Толщина гребня

Ответ <b>не</b> верен: гребень & обод измеряют шаблоном.'
# Every question longer than the question box shows, with answer lines wider than
# the list.
long_text='При сокращённом опробовании автоматических тормозов после прицепки локомотива к составу, смены кабины управления или разъединения рукавов тормозной магистрали машинист убеждается, что магистраль заряжена до установленного давления, и только после этого'
{
    echo '// Для проверки программы, не правила'
    # shellcheck disable=SC2016
    echo '$CATEGORY: Автоматические тормоза'
    for n in 1 2 3 4 5; do
        cat <<EOF

$long_text ($n) {
  =Ступенью торможения снижает давление в уравнительном резервуаре на 0,5–0,6 кгс/см² и проверяет действие тормоза хвостового вагона
  ~Переводит ручку крана машиниста в поездное положение и следит по манометру за давлением в магистрали
  ~Отпускает тормоза
  ~Сообщает дежурному по станции о готовности поезда к отправлению после получения справки об обеспечении тормозами
}
EOF
    done
} >"$prog/banks/tormoza.gift"

# wait_until WHAT COMMAND... polls COMMAND until it succeeds; the deadline, generous
# for a loaded machine, only ends a run that would otherwise hang. A COMMAND may set
# `seen` to what it found instead.
wait_until() {
    local what=$1 deadline=$((SECONDS + 60))
    shift
    seen=""
    until "$@"; do
        [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "$what did not come${seen:+ (last seen: $seen)}"
        sleep 0.1
    done
}

# The X server, its window manager, and the accessibility bus with its registry up
# and accessibility switched on, all before the program starts.
start_xvfb 1400x1000 "$work/xvfb.log"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_up() { wmctrl -m >/dev/null 2>&1; }
wait_until "the window manager" wm_up
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "the accessibility bus does not start"
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' || fail "no accessibility registry"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null || fail "accessibility not switched on"

# Starts the program at the scale factor $1 and waits for its window at (wx, wy).
start_program() {
    env "${ru[@]}" QT_SCALE_FACTOR="$1" "$prog/normodoc" >"$work/app.log" 2>&1 &
    app_pid=$!
    scale=$1
    find_window "at scale $scale"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X
    wy=$Y
}
# A click at a point of the window in its design pixels.
click_at() {
    local x y
    read -r x y <<<"$(awk -v s="$scale" -v x="$1" -v y="$2" -v wx="$wx" -v wy="$wy" \
        'BEGIN { printf "%d %d", wx + x * s, wy + y * s }')"
    xdotool mousemove "$x" "$y" click 1
}
quit_program() {
    click_at 24 434  # Выход из программы
    local deadline=$((SECONDS + 30))
    while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end on the exit option"
    wait "$app_pid" || fail "the program exited with an error"
    app_pid=""
}
# The accessibility tree as a screen reader reads it (atspi_tree.py), in
# $shots/bank_$1.atspi.txt; with $2, after a reader's press on the answer line that
# begins with $2.
tree() {
    /usr/bin/python3 "$here/atspi_tree.py" normodoc 10 --pid "$app_pid" ${2:+--press "$2"} \
        >"$shots/bank_$1.atspi.txt" 2>"$work/atspi.log" || { cat "$work/atspi.log"; fail "no accessibility tree ($1)"; }
}
tree_file() { echo "$shots/bank_$1.atspi.txt"; }
# What tree $1 shows: the question, the answer lines, the counters inside "Результаты
# проверки" as "asked right" (an empty one left out), whether it holds a label $2, and
# the states of the answer line that begins with $2.
asked() { awk -F'\t' '{ sub(/^ */, "", $1) } $1 == "text" && $2 == "Вопрос" { print $3; exit }' "$(tree_file "$1")"; }
answer_lines() { grep -oP '^ *check box\t\K \d\. [^\t]*' "$(tree_file "$1")" || true; }
counters() {
    awk -F'\t' '
        { match($0, /^ */); depth = RLENGTH; sub(/^ */, "", $1) }
        found && depth <= top { exit }
        found && $1 == "label" && $2 ~ /^[0-9]+$/ { out = out (out == "" ? "" : " ") $2 }
        !found && $2 == "Результаты проверки" { found = 1; top = depth }
        END { print out }' "$(tree_file "$1")"
}
has_label() { grep -qP "^ *label\t\Q$2\E\t" "$(tree_file "$1")"; }
line_states() {
    awk -F'\t' -v prefix="$2" '{ sub(/^ */, "", $1) } $1 == "check box" && index($2, prefix) == 1 { print $5; exit }' "$(tree_file "$1")"
}
# The tree $1 read, and whether it shows: counters $2; the testing panel; the long
# question; the end of the run.
counters_are() {
    tree "$1" || return 1
    ! box_in "$1" || fail "a box is up in the run ($1): $(box_text "$1")"
    [[ "$(asked "$1")" != *"«Колесные пары»"*"нет вопросов"* ]] || fail "the topic has no questions: $(asked "$1")"
    seen="counters '$(counters "$1")'" && [ "$(counters "$1")" = "$2" ]
}
panel_up() {
    tree "$1" && grep -qP '^ *radio button\t  Изучение документов и проверка знаний\t.*checked' "$(tree_file "$1")"
}
# A message box of the program's caption in tree $1, and the texts of its labels.
box_in() { grep -qP '^  alert\tНормодок\t' "$(tree_file "$1")"; }
box_text() {
    awk -F'\t' '
        { match($0, /^ */); depth = RLENGTH; sub(/^ */, "", $1) }
        found && depth <= 2 { exit }
        found && $1 == "label" && $2 != "" { print $2 }
        depth == 2 && $1 == "alert" && $2 == "Нормодок" { found = 1 }' "$(tree_file "$1")"
}
box_up() { tree "$1" && box_in "$1"; }
# The program's windows on the screen: its main window, and its box when one is up.
windows() { xdotool search --onlyvisible --name '^Нормодок$' 2>/dev/null || true; }
box_window() { box_win=$(windows | grep -vx "$window" | head -n1) && [ -n "$box_win" ]; }
no_box_window() { [ "$(windows)" = "$window" ]; }
long_question_up() { tree "$1" && [[ "$(asked "$1")" == "  $long_text ("* ]]; }
run_ended() { tree "$1" && has_label "$1" 'Работа завершена'; }
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+$wx+$wy" +repage "$1"; }
same() { "$convert" "$1" "$2" -metric AE -compare -format '%[distortion]' info: 2>/dev/null | grep -qx 0; }
# Screenshot $2 taken by the command $1 until two in a row are alike and the
# command $3 (given the file) finds what the state shows: drawn and staying.
settled_shot() {
    "$1" "$work/look.png"
    if [ -e "$2" ] && same "$2" "$work/look.png" && "$3" "$2"; then return 0; fi
    mv "$work/look.png" "$2"
    return 1
}
main_shot() { shot "$1"; }
# Whether a region WxH+X+Y of a screenshot holds dark pixels, that is, text.
dark_in() { "$convert" "$1" -crop "$2" +repage -format '%[fx:minima.intensity<0.3?1:0]' info: | grep -qx 1; }
# The colour r,g,b of the screenshot's pixel at a point in design pixels.
pixel() {
    local x y
    read -r x y <<<"$(awk -v s="$scale" -v x="$2" -v y="$3" 'BEGIN { printf "%d %d", x * s, y * s }')"
    "$convert" "$1" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
}
# The page of the viewer, right of its contents, shows text.
page_drawn() { dark_in "$1" "$((WIDTH / 2))x60+$((WIDTH / 2 - 100))+20"; }
# The answer list, inside its border, is empty.
list_empty() { ! dark_in "$1" "341x65+284+239"; }
# The first answer line is ticked: navy.
first_ticked() { [ "$(pixel "$1" 300 245)" = "0,0,128" ]; }
viewer() { xdotool search --onlyvisible --name "^Справка — $1\$" 2>/dev/null | head -n1; }
viewer_shows() { help_win=$(viewer "$1") && [ -n "$help_win" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
no_viewer() { [ -z "$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null)" ]; }

# The study run at scale 1, in the Russian locale: the program's environment names it
# and the program has its numbers' rules mapped.
start_program 1
for var in LANG LC_ALL; do
    grep -qzx "$var=ru_RU.UTF-8" "/proc/$app_pid/environ" || fail "the program runs without $var=ru_RU.UTF-8"
done
numeric='/usr/lib/locale/(locale-archive|ru_RU\.(UTF-8|utf8)/LC_NUMERIC)'
[ -d "$work/locale" ] && numeric="\Q$work/locale/ru_RU.UTF-8/LC_NUMERIC\E"
grep -qP " $numeric\$" "/proc/$app_pid/maps" || fail "the program has not loaded ru_RU.UTF-8 ($numeric)"
# The testing panel from the section menu, the bank's topic from the keyboard in the
# topic box (Down four times: "Колесные пары").
click_at 24 414  # Изучение документов и проверка знаний
wait_until "the testing panel" panel_up panel
click_at 480 72  # the topic box
xdotool key --delay 80 Down Down Down Down
# One box names the file with the comma, with its line and fault, and only it: not
# the hidden file.
wait_until "the box about the file left out" box_up left_out
box=$(box_text left_out)
[[ "$box" == "$left_out"* ]] || fail "the box reads '$box', not '$left_out...'"
[ "$(grep -o "«$prog/banks/" <<<"$box" | wc -l)" = 1 ] || fail "the box names more than the one file: '$box'"
[[ "$box" != *._kp* ]] || fail "the box names the hidden file: '$box'"
wait_until "the box's window" box_window
eval "$(xdotool getwindowgeometry --shell "$box_win")"
box_shot() { import -window "$box_win" "$1"; }
box_drawn() { dark_in "$1" "$((WIDTH * 2 / 3))x$((HEIGHT / 3))+$((WIDTH / 4))+10"; }
wait_until "the box drawn" settled_shot box_shot "$shots/bank_left_out.png" box_drawn
# Closed with Return, the good file's run goes on and no other box comes.
wait_until "the box active" active_is "$box_win"
xdotool key Return
wait_until "the box closed" no_box_window
eval "$(xdotool getwindowgeometry --shell "$window")"
right=0
for n in 1 2 3 4 5; do
    # The question counter shows n (and the right ones so far) once question n is up.
    want="$n"
    [ "$right" -gt 0 ] && want="$n $right"
    wait_until "question $n of the bank (counters '$want')" counters_are "q$n" "$want"
    question=$(asked "q$n")
    lines=$(answer_lines "q$n")
    [ -n "$lines" ] || fail "question $n ('$question') has no answer lines"
    if [ "$question" = '  Вопрос с пояснением' ]; then
        # Wrong: the first line clicked, the keypad's Enter. The feedback opens as a
        # page of its own, titled by the question's title, read as written.
        click_at 330 245
        xdotool key KP_Enter
        wait_until "the help viewer with the feedback titled 'Толщина гребня'" viewer_shows 'Толщина гребня'
        /usr/bin/python3 "$here/atspi_help.py" normodoc 10 >"$shots/bank_feedback.atspi.txt" 2>"$work/atspi.log" ||
            { cat "$work/atspi.log"; fail "the help viewer cannot be read through AT-SPI"; }
        grep -qxP 'frame\tСправка — Толщина гребня' "$shots/bank_feedback.atspi.txt" ||
            fail "the viewer is not read with the title 'Справка — Толщина гребня'"
        page=$(sed -n 's/^page\t//p' "$shots/bank_feedback.atspi.txt")
        [ "$page" = "$feedback_page" ] || fail "the viewer reads the page as '$page', not '$feedback_page'"
        eval "$(xdotool getwindowgeometry --shell "$help_win")"
        viewer_shot() { import -window "$help_win" "$1"; }
        wait_until "the viewer drawn" settled_shot viewer_shot "$shots/bank_feedback.png" page_drawn
        # Read, closed with Escape: the main window is active again and the run goes on.
        wait_until "the viewer active" active_is "$help_win"
        xdotool key Escape
        wait_until "the viewer closed" no_viewer
        wait_until "the main window active again" active_is "$window"
        eval "$(xdotool getwindowgeometry --shell "$window")"
    else
        # Right: the lines "Верно" pressed by a screen reader, then Return. Of "Вопрос
        # 4" three, each weighted ~%33.33333%.
        mapfile -t prefixes < <(grep -oP '^ \d\. (?=Верно$)' <<<"$lines")
        right_lines=1
        [ "$question" = '  Вопрос 4' ] && right_lines=3
        [ "${#prefixes[@]}" = "$right_lines" ] ||
            fail "question '$question' has not $right_lines lines 'Верно': $lines"
        for prefix in "${prefixes[@]}"; do
            tree "q${n}_pressed" "$prefix"
        done
        for prefix in "${prefixes[@]}"; do
            [[ "$(line_states "q${n}_pressed" "$prefix")" == *selected* ]] ||
                fail "a screen reader's presses did not tick line '$prefix' of '$question'"
        done
        xdotool key Return
        right=$((right + 1))
    fi
done
# Five asked, four right: the run has ended, nothing left to answer.
wait_until "the end of the run" run_ended ended
[ "$(counters ended)" = "5 4" ] || fail "the run ended with the counters '$(counters ended)', not 5 asked and 4 right"
[ -z "$(answer_lines ended)" ] || fail "answer lines are left after the end of the run"
wait_until "the end of the run drawn" settled_shot main_shot "$shots/bank_ended.png" list_empty
quit_program

# A long question of a bank at each scale: "Автоматические тормоза" chosen in the
# topic box's drop-down list (F4, Down five times, Return). Each arrow on the closed
# box would choose a topic, and the run of "Колесные пары" on the way would take the
# focus to its answer list.
for s in 1 1.5 2; do
    start_program "$s"
    click_at 24 414
    wait_until "the testing panel at scale $s" panel_up "panel_x$s"
    click_at 480 72
    xdotool key --delay 80 F4 Down Down Down Down Down Return
    wait_until "the long question at scale $s" long_question_up "long_x$s"
    # The question box scrolls.
    awk -F'\t' '
        { match($0, /^ */); depth = RLENGTH; sub(/^ */, "", $1) }
        found && depth <= top { exit }
        found && $1 == "scroll bar" && $5 ~ /showing/ { shown = 1 }
        !found && $1 == "text" && $2 == "Вопрос" { found = 1; top = depth }
        END { exit !shown }' "$(tree_file "long_x$s")" || fail "the long question's box has no scroll bar at scale $s"
    click_at 330 245  # the first line ticked
    wait_until "the long question drawn at scale $s" settled_shot main_shot "$shots/bank_long_x$s.png" first_ticked
    quit_program
done
echo "file bank passed; screenshots in $shots"
