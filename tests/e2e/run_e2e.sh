#!/usr/bin/env bash
# Starts the real program in an X server of its own, clicks through the section
# menu like a user and saves a screenshot of each state into SHOTS_DIR. Reads and
# works the window as a screen reader does, through AT-SPI on a session bus of its
# own, in the two orders a desktop has: the accessibility bus coming up after the
# program has started (the first reader starts it), and the bus already up, with
# accessibility switched on, before the program starts. Closes the window through a
# window manager as a user would.
# Usage: run_e2e.sh NORMODOC SHOTS_DIR
set -euo pipefail
exe=$(realpath "$1")
shots=$2
mkdir -p "$shots"
here=$(dirname "$(realpath "$0")")

# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
require_tools end-to-end Xvfb xdotool import "$convert" dbus-run-session \
    dbus-update-activation-environment openbox wmctrl xwininfo xprop
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "end-to-end: at-spi2-core is missing"; exit 1; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "end-to-end: python3-pyatspi is missing"; exit 1; }

# A session bus of our own, on which the accessibility bus is started on demand.
if [ -z "${NORMODOC_E2E_SESSION:-}" ]; then
    export NORMODOC_E2E_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

begin_work
# The accessibility bus, started on demand, makes its socket in the runtime directory
# that the session bus gives the services it starts: this run's own, not the shared
# ~/.cache/at-spi/bus that another run at the same time would take over or remove.
dbus-update-activation-environment XDG_RUNTIME_DIR="$work"

# An X server of its own, with a second, small screen for the end.
start_xvfb 1024x768 "$work/xvfb.log" 800x600

export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
# The services the session bus starts (the accessibility bus among them) keep their
# sockets here too: under the user's cache directory, which they would use otherwise,
# every run at the same time would share one accessibility bus socket.
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment dict:string:string:XDG_RUNTIME_DIR,"$work" \
    >/dev/null

fail() { echo "end-to-end FAILED: $* (display $DISPLAY)"; cat "$work/app.log" "$work/xvfb.log" 2>/dev/null; exit 1; }

# Starts the program and waits for its window at (wx, wy); the arguments go before it
# (environment settings).
start_program() {
    env "$@" "$exe" >"$work/app.log" 2>&1 &
    app_pid=$!
    find_window
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X
    wy=$Y
}
# Ends the program through the last line of its section menu.
quit_by_menu() {
    click_menu 202  # Выход из программы
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then fail "program did not end on the exit option"; fi
    wait "$app_pid" || fail "program exited with an error"
    app_pid=""
}
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}

settle() { sleep 0.6; }
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
# The colour of one pixel of the window in a screenshot, as r,g,b.
pixel() {
    "$convert" "$shots/$1.png" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}
# Whether a region (WxH+X+Y) of a screenshot holds dark pixels, that is, text.
has_text() {
    "$convert" "$shots/$1.png" -crop "$2" +repage -format '%[fx:minima.intensity<0.3?1:0]' info: | grep -q 1
}
# Clicks a section button: its top in pixels within the menu frame.
click_menu() { xdotool mousemove "$((wx + 24))" "$((wy + 224 + $1 + 8))" click 1; settle; }
help_windows() { xdotool search --onlyvisible --name '^Справка — АЛСН и приборы безопасности$' 2>/dev/null | wc -l; }
# The accessibility tree as a screen reader reads it, saved as $1.atspi.txt. Lines
# are "role<TAB>name<TAB>text<TAB>description<TAB>states", indented by depth.
tree() { /usr/bin/python3 "$here/atspi_tree.py" normodoc 10 --pid "$app_pid" >"$shots/$1.atspi.txt" || fail "no accessibility tree"; }
has_object() { grep -qP "^ *$2\t$3\t$4\t" "$shots/$1.atspi.txt"; }
# The objects inside the first object named $2, one level or more down.
inside() {
    awk -F'\t' -v name="$2" '
        { match($0, /^ */); depth = RLENGTH }
        found && depth <= top { exit }
        found { print }
        !found && $2 == name { found = 1; top = depth }' "$shots/$1.atspi.txt"
}
# Field $3 (1 role, 2 name, 3 text, 4 description, 5 states) of the first object of
# role $2 named $4 in tree $1.
field() {
    awk -F'\t' -v role="$2" -v want="$3" -v name="$4" '
        { sub(/^ */, "", $1) }
        $1 == role && $2 == name { print $want; exit }' "$shots/$1.atspi.txt"
}
# The states of the answer line that begins with $2 in tree $1.
line_states() {
    awk -F'\t' -v prefix="$2" '
        { role = $1; sub(/^ */, "", role) }
        role == "check box" && index($2, prefix) == 1 { print $5; exit }' "$shots/$1.atspi.txt"
}
# A screen reader's press on the answer line that begins with $2; the tree after it
# is saved as $1.atspi.txt.
press_line() {
    /usr/bin/python3 "$here/atspi_tree.py" normodoc 10 --pid "$app_pid" --press "$2" \
        >"$shots/$1.atspi.txt" 2>"$work/press.txt" || { cat "$work/press.txt"; fail "could not press an answer line"; }
}
photograph='Фотография: железнодорожный путь со стрелочным переводом и светофор'

# What a screen reader meets, from the start screen of the program just started; the
# trees are saved with the suffix $1. Ends the program.
reader_checks() {
    local order=$1 question description news
    # At start-up the focus is on the photograph, named after what it shows.
    tree "start_$order"
    [[ "$(field "start_$order" image 5 "$photograph")" == *focused* ]] ||
        fail "($order) the focus at start-up is not on the named photograph"

    # A question put up: the answer list is described by the question.
    click_menu 182  # Изучение документов и проверка знаний
    xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1
    settle
    xdotool key --delay 80 Down Down Down Down Down Down
    settle
    tree "question_$order"
    question=$(field "question_$order" text 3 'Вопрос' | sed 's/^ *//')
    description=$(field "question_$order" list 4 'ВОЗМОЖНЫЕ ВАРИАНТЫ ОТВЕТА :')
    [ -n "$question" ] && [ "$description" = "$question" ] ||
        fail "($order) the answer list is described as '$description', not by the question '$question'"

    # A screen reader's press on the second answer line ticks it as a click does;
    # pressed again, the line is unticked.
    press_line "pressed_$order" ' 2. '
    [[ "$(line_states "pressed_$order" ' 2. ')" == *selected* ]] ||
        fail "($order) the pressed answer line is not ticked"
    settle
    shot "pressed_$order"
    [ "$(pixel "pressed_$order" 300 257)" = "0,0,128" ] || fail "($order) the pressed answer line is not shown ticked"
    press_line "pressed_again_$order" ' 2. '
    [[ "$(line_states "pressed_again_$order" ' 2. ')" != *selected* ]] ||
        fail "($order) the answer line pressed again is still ticked"

    # The navigator's moves, by a screen reader's press and by its key, are announced
    # with the record's number and title (the first records of the shipped table).
    click_menu 164  # Ускоренный поиск документов
    : >"$work/news_$order.txt"
    /usr/bin/python3 "$here/atspi_news.py" "$app_pid" 'Следующая запись' 2 60 --labels \
        >>"$work/news_$order.txt" 2>"$work/news_$order.err" &
    news=$!
    # The key once the press has been told (its first report, or the listener has given up).
    while [ ! -s "$work/news_$order.txt" ] && kill -0 "$news" 2>/dev/null; do sleep 0.1; done
    xdotool key ctrl+Home
    wait "$news" || { cat "$work/news_$order.txt" "$work/news_$order.err"; fail "($order) the navigator's moves were not announced"; }
    [ "$(grep -vP '^(name|text)\t' "$work/news_$order.txt")" = "ЦРБ/176 — Инструкция по сигнализации на железных дорогах РФ
ЦРБ/162 — Правила технической эксплуатации железных дорог РФ" ] ||
        { cat "$work/news_$order.txt"; fail "($order) the navigator's moves were announced wrongly"; }
    # Before the news of the press, the record's labels have told their new texts, as
    # a new name and as the text put in.
    sed '/^ЦРБ\/176 — /q' "$work/news_$order.txt" >"$work/labels_$order.txt"
    for told in 'ЦРБ/176' 'Инструкция по сигнализации на железных дорогах РФ'; do
        grep -qFx "name	$told" "$work/labels_$order.txt" && grep -qFx "text	$told" "$work/labels_$order.txt" ||
            { cat "$work/news_$order.txt"; fail "($order) the label now showing '$told' did not tell it"; }
    done

    # The record's topic, which holds a table, in the help viewer: its page is a
    # document named after the topic and holding the focus, reads without the
    # document's own marks, and its contents are named.
    xdotool mousemove "$((wx + 568))" "$((wy + 432))" click 1  # Вывод
    settle
    tree "help_$order"
    has_object "help_$order" tree 'Содержание' '' || fail "($order) the help viewer's contents are not named"
    grep -qP '^ *document frame\tПравила технической эксплуатации железных дорог РФ\t[^\t]*Правила технической эксплуатации[^\t]*\t[^\t]*\t[^\t]*\bfocused\b' "$shots/help_$order.atspi.txt" ||
        fail "($order) the topic page is not read"
    ! grep -qP '[\x{FDD0}\x{FDD1}]' "$shots/help_$order.atspi.txt" ||
        fail "($order) the topic page reads with the document's table marks"
    quit_by_menu
}

# The accessibility bus comes up after the program has started. The program speaks
# to assistive technology whether or not a screen reader runs.
! a11y_bus_up || fail "the accessibility bus is up before the first start"
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
[ "$WIDTH" = 632 ] && [ "$HEIGHT" = 453 ] || fail "window is ${WIDTH}x${HEIGHT}, not 632x453"
# Centred on the 1024 x 768 screen: (1024 - 632) / 2 and (768 - 453) / 2 pixels.
[ "$X" = 196 ] || fail "window left edge at $X, not 196"
[ "$Y" -ge 157 ] && [ "$Y" -le 158 ] || fail "window top edge at $Y, not 157.5 rounded"
settle
reader_checks bus_after

# The bus and its registry up, and accessibility switched on, before the program
# starts, as on a desktop where a screen reader runs from log-in.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "the accessibility bus does not start"
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' || fail "no accessibility registry"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null || fail "accessibility not switched on"
start_program
settle
reader_checks bus_before

# The rest with the bus up.
start_program

settle
shot start
# The photograph shows through where the testing panel will lie.
[ "$(pixel start 450 300)" != "192,192,192" ] || fail "no photograph on the start screen"

click_menu 182  # Изучение документов и проверка знаний
shot testing
[ "$(pixel testing 450 300)" = "192,192,192" ] || fail "testing panel not shown"

# A study run: the topic chosen from the keyboard in the topic box, one line ticked
# and unticked again, then five empty answers (no explanation opens for those).
xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1
settle
xdotool key --delay 80 Down Down Down Down Down Down
settle
xdotool mousemove "$((wx + 330))" "$((wy + 245))" click 1
settle
shot question
# The ticked first line is highlighted in navy.
[ "$(pixel question 300 245)" = "0,0,128" ] || fail "no question on display, or the tick not shown"
# What a screen reader reads: the question under its heading, the first of five
# questions counted, the answer lines under theirs.
tree question
has_object question frame 'Нормодок' '' || fail "the window is not a frame named Нормодок"
has_object question text 'Вопрос' '.+' || fail "no question for a screen reader"
inside question 'Результаты проверки' | grep -qP '^ *label\t1\t1\t' || fail "the question counter is not read as 1"
[ "$(grep -cP '^ *check box\t \d\. ' "$shots/question.atspi.txt")" = 5 ] || fail "the five answer lines are not read"
# The space bar ticks the current line (the second, one below the clicked first one)
# as a click does and leaves it current: the third line stays plain; a second blank
# unticks it.
xdotool key Down space
settle
shot space
[ "$(pixel space 300 257)" = "0,0,128" ] || fail "the space bar did not tick the current line"
[ "$(pixel space 300 269)" = "192,192,192" ] || fail "the space bar moved on to the next line"
# A screen reader reads each line as a check box (the role line_states looks for) and
# the tick as its checked state.
tree space
[[ ",$(line_states space ' 2. ')," == *,checked,* ]] || fail "the ticked line is not read as checked"
[[ ",$(line_states space ' 3. ')," != *,checked,* ]] || fail "an unticked line is read as checked"
xdotool key space
settle
shot space_again
[ "$(pixel space_again 300 257)" = "192,192,192" ] || fail "the space bar did not untick the line again"
tree space_again
[[ ",$(line_states space_again ' 2. ')," != *,checked,* ]] || fail "the line unticked again is still read as checked"
xdotool click 1  # the first line unticked: five empty answers open no explanation
settle
# The keypad's Enter judges as Return does: five answers end the run.
xdotool key --delay 150 KP_Enter Return Return Return Return
settle
shot run_ended
[ "$(pixel run_ended 300 245)" = "192,192,192" ] || fail "the answer list is not empty at the end of the run"
tree run_ended
has_object run_ended label 'Работа завершена' 'Работа завершена' || fail "the end of the run is not read"
has_object run_ended label 'Задано вопросов' 'Задано вопросов' || fail "the counters' headings are not read"
inside run_ended 'Результаты проверки' | grep -qP '^ *label\t5\t5\t' || fail "the question counter is not read as 5"
has_object run_ended text 'Вопрос' '.*' || fail "no question box for a screen reader"

click_menu 164  # Ускоренный поиск документов
shot browse
[ "$(pixel browse 300 40)" = "192,192,192" ] || fail "search panel not shown"
# The first record is on display: text inside its number label.
has_text browse 170x15+367+168 || fail "no record on display in browse mode"
tree browse
for button in 'Первая запись' 'Предыдущая запись' 'Следующая запись' 'Последняя запись'; do
    has_object browse 'push button' "$button" '' || fail "no navigator button named $button"
done

# Search mode: an approver's listing, then an attribute that finds nothing.
xdotool mousemove "$((wx + 303))" "$((wy + 409))" click 1
settle
type_attribute 'ТЮРИН'
shot listing
has_text listing 300x12+285+126 || fail "no listing shown"
# The keypad's Enter on the focused "Вывод" looks the typed text up.
xdotool type --delay 60 'ИВАНОВ'
xdotool key shift+Tab KP_Enter
settle
box=$(xdotool search --onlyvisible --name '^ОШИБКА$' 2>/dev/null | head -n1 || true)
[ -n "$box" ] || fail "the not-found box did not appear"
import -window root "$shots/not_found.png"
xdotool key Return
settle
[ -z "$(xdotool search --onlyvisible --name '^ОШИБКА$' 2>/dev/null)" ] || fail "the not-found box did not close"

click_menu 116  # АЛСН и приборы безопасности
[ "$(help_windows)" = 1 ] || fail "help viewer did not open"
click_menu 182
click_menu 116
[ "$(help_windows)" = 1 ] || fail "a second help viewer opened"
import -window root "$shots/help.png"
kill -0 "$app_pid" || fail "program ended early"

# The viewer with its contents, then a find over every topic from the keyboard.
help_win=$(xdotool search --onlyvisible --name '^Справка — АЛСН и приборы безопасности$' | head -n1)
import -window "$help_win" "$shots/help_contents.png"
eval "$(xdotool getwindowgeometry --shell "$help_win")"
xdotool mousemove "$((X + WIDTH / 2 + 100))" "$((Y + HEIGHT / 2))" click 1
settle
xdotool key ctrl+f
xdotool type --delay 60 'дозор'
settle
xdotool key Return
settle
import -window "$help_win" "$shots/help_find.png"
[ -n "$(xdotool search --onlyvisible --name '^Справка — Состав и назначение устройств АЛСН и УКБМ$' 2>/dev/null)" ] \
    || fail "the find did not open the topic that holds the text"
# Printing: the print dialog comes from the printing module, loaded on the first print.
xdotool key ctrl+p
settle
[ -n "$(xdotool search --onlyvisible --name '^Печать раздела$' 2>/dev/null)" ] ||
    fail "the print dialog did not open"
xdotool key Escape
settle
[ -z "$(xdotool search --onlyvisible --name '^Печать раздела$' 2>/dev/null)" ] ||
    fail "the print dialog did not close"
# (no window manager gives the viewer the focus back)
xdotool mousemove "$((X + WIDTH / 2 + 100))" "$((Y + HEIGHT / 2))" click 1
settle
xdotool key Escape
settle
[ -z "$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null)" ] || fail "Escape did not close the viewer"
click_menu 182
click_menu 116
[ "$(help_windows)" = 1 ] || fail "the viewer did not come back"

quit_by_menu  # with the viewer open

# Under a window manager: its close request to the main window (from a taskbar,
# or Alt+F4) ends the program, help viewer and all, with status 0.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"
close_by() {
    start_program
    settle
    click_menu 116  # the help viewer opens
    [ "$(help_windows)" = 1 ] || fail "help viewer did not open"
    case $1 in
        wm-close) wmctrl -i -c "$window" ;;
        alt-f4)
            # Alt+F4 closes the active window: make sure it is the main one, not the
            # viewer that has just opened over it. The viewer asks to be activated
            # as it opens; that request is let through first, so that it cannot
            # take the activation back after the main window has got it.
            viewer=$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null | head -n1)
            for _ in $(seq 50); do
                [ "$(xdotool getactivewindow 2>/dev/null)" = "$viewer" ] && break
                sleep 0.1
            done
            # Active, and still so a moment later: no late activation took it back.
            stable=0
            for _ in $(seq 50); do
                if [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; then
                    stable=$((stable + 1))
                    [ "$stable" -ge 5 ] && break
                else
                    stable=0
                    xdotool windowactivate --sync "$window" 2>/dev/null ||
                        xdotool windowfocus --sync "$window" 2>/dev/null || true
                fi
                sleep 0.1
            done
            [ "$stable" -ge 5 ] || fail "the main window could not be made active for Alt+F4"
            xdotool key alt+F4
            ;;
    esac
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then fail "program did not end on $1"; fi
    wait "$app_pid" || fail "program exited with an error after $1"
    app_pid=""
    [ "$(help_windows)" = 0 ] || fail "the help viewer stayed after $1"
}
close_by wm-close
close_by alt-f4

# On the small screen, 800 x 600, under the window manager: a study run answered wrong
# until a question in the middle of a shared topic comes up (one of the first five is
# such a question in all but one run in some 4,600; a run without one starts another).
# Its explanation opens at the top of the page, marked, with the text cursor on it,
# where a screen reader reads "Вопрос N" and then the question that was asked. The
# viewer's frame lies inside the screen and every button of its tool bar is in view.
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
export DISPLAY=$DISPLAY.1
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start on the small screen"
"$exe" >"$work/app.log" 2>&1 &
app_pid=$!
find_window "on the small screen"
settle
# A click at a point of the program's window: xdotool takes the pointer to the second
# screen only to a place given in a window there.
click_in() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click_in 24 $((224 + 182 + 8))  # Изучение документов и проверка знаний
settle
# The topic "АЛСН и УКБМ" chosen in the topic box with these keys.
choose_topic() {
    click_in 480 72
    settle
    xdotool key --delay 80 "$@"
    settle
}
choose_topic Down Down Down Down Down Down
# The viewer's window id, once one is on the screen.
viewer_window() {
    for _ in $(seq 100); do
        help_win=$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null | head -n1) &&
            [ -n "$help_win" ] && return 0
        sleep 0.1
    done
    fail "the explanation did not open"
}
squeeze() { sed -e 's/\\n/ /g' -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//'; }
explained=""
for _ in $(seq 15); do
    tree small_question
    if [ "$(grep -cP '^ *check box\t \d\. ' "$shots/small_question.atspi.txt")" != 5 ]; then
        choose_topic Up Down  # the run has ended: another
        continue
    fi
    asked=$(grep -P '^ *text\tВопрос\t' "$shots/small_question.atspi.txt" | head -n1 |
        cut -f3 | squeeze)
    [ -n "$asked" ] || fail "no question for a screen reader on the small screen"
    # Lines 1 and 2 together are the right answer to no question.
    click_in 330 245
    click_in 330 257
    xdotool key Return
    viewer_window
    for _ in $(seq 50); do
        /usr/bin/python3 "$here/atspi_help.py" normodoc 10 >"$shots/explanation.atspi.txt" 2>"$work/atspi.log" &&
            grep -qP '^caret\tВопрос \d+$' "$shots/explanation.atspi.txt" && break
        sleep 0.2
    done
    n=$(sed -n 's/^caret\tВопрос \([0-9]*\)$/\1/p' "$shots/explanation.atspi.txt" | head -n1)
    [ -n "$n" ] || { cat "$work/atspi.log"; fail "the viewer's text cursor is not on a question's heading"; }
    [ "$(sed -n '2p' "$shots/explanation.atspi.txt" | cut -f2 | squeeze)" = "$asked" ] ||
        fail "the viewer opened at question $n, not at the question asked: $asked"
    case $n in
        [2-7] | 1[1-9] | 2[1-9] | 3[0-5]) explained=$n; break ;;
    esac
    xdotool windowactivate --sync "$help_win" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 50); do
        [ -z "$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null)" ] || fail "Escape did not close the viewer"
done
[ -n "$explained" ] || fail "no question in the middle of a shared topic came up"
# The frame: the window's place and size with the window manager's borders. The
# viewer is placed again once the window manager has framed it: wait for that.
frame_inside() {
    eval "$(xwininfo -id "$help_win" | awk -F: '
        /Absolute upper-left X/ { printf "hx=%d\n", $2 } /Absolute upper-left Y/ { printf "hy=%d\n", $2 }
        /Width/ { printf "hw=%d\n", $2 } /Height/ { printf "hh=%d\n", $2 }')"
    read -r fl fr ft fb <<<"$(xprop -id "$help_win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')"
    [ -n "$fb" ] && [ $((hx - fl)) -ge 0 ] && [ $((hy - ft)) -ge 0 ] &&
        [ $((hx + hw + fr)) -le 800 ] && [ $((hy + hh + fb)) -le 600 ]
}
for _ in $(seq 50); do frame_inside && break; sleep 0.2; done
frame_inside ||
    fail "the viewer's frame $((hw + fl + fr))x$((hh + ft + fb))+$((hx - fl))+$((hy - ft)) is not inside the 800 x 600 screen"
/usr/bin/python3 "$here/atspi_help.py" normodoc 10 >"$shots/explanation.atspi.txt" ||
    fail "the viewer cannot be read through AT-SPI"
for button in Назад Вперёд Крупнее Мельче 'Обычный размер' Копировать Печать… Найти; do
    line=$(grep -P "^button\t$button\t" "$shots/explanation.atspi.txt" | head -n1)
    [ "$(echo "$line" | cut -f3)" = showing ] || fail "the tool bar button $button is not in view"
    IFS=, read -r bx by bw bh <<<"$(echo "$line" | cut -f4)"
    [ "$bx" -ge "$hx" ] && [ $((bx + bw)) -le $((hx + hw)) ] && [ "$by" -ge "$hy" ] ||
        fail "the tool bar button $button lies outside the viewer"
done
grep -qP "^caret\tВопрос $explained\$" "$shots/explanation.atspi.txt" ||
    fail "the viewer's text cursor left question $explained once the viewer was placed"
# The marked explanation: its background over part of the viewer, once drawn: a fifth
# of the palette's selection colour (navy on this bare X server) over the page's white.
marked_part() {
    import -window root "$shots/explanation_small_screen.png"
    marked=$("$convert" "$shots/explanation_small_screen.png" -crop "${hw}x${hh}+$hx+$hy" +repage \
        -fill black +opaque '#cccce6' -fill white -opaque '#cccce6' -format '%[fx:mean]' info:)
    awk -v m="$marked" 'BEGIN { exit !(m > 0.03) }'
}
for _ in $(seq 20); do marked_part && break; sleep 0.5; done
marked_part || fail "the explanation is not marked ($marked of the viewer)"
click_in 24 $((224 + 202 + 8))  # Выход из программы, beside the viewer
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "program did not end on the small screen"; fi
wait "$app_pid" || fail "program exited with an error on the small screen"
app_pid=""
echo "end-to-end passed; screenshots in $shots"
