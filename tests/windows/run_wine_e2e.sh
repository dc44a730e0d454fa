#!/usr/bin/env bash
# The Windows packages as a user meets them, under Wine in an X server of its own:
# makes both packages afresh from the build, runs the installer silently (/S) into a
# fresh Wine prefix, starts the installed program from its Start-menu shortcut, works
# its window with real clicks and keys (start screen, testing panel, a wrong answer in
# study mode opening the help viewer, browse mode with a record, the exit option),
# then uninstalls and compares the prefix with its state before the install. Last, it
# unpacks the ZIP into a folder of a user's choosing and runs the program from there.
# Screenshots go to SHOTS_DIR; with LINUX_SHOTS (the Linux end-to-end's screenshots)
# the start screen is compared with the Linux one.
# Usage: run_wine_e2e.sh BUILD_DIR SHOTS_DIR [LINUX_SHOTS]
set -euo pipefail

# Wine with the address space laid out as at every start: Debian's wine64 8.0 has no
# preloader, and with randomization its loader's heap may come to cover the shared
# user data at 0x7ffe0000, when Wine exits 1 at once ("failed to map the shared user
# data", which WINEDEBUG=-all hides): 2 starts in 6,000 of an empty program, none
# in 4,489 under setarch -R. So the whole test runs under it.
if [ -z "${NORMODOC_WINE_FIXED_LAYOUT:-}" ]; then
    export NORMODOC_WINE_FIXED_LAYOUT=1
    exec setarch "$(uname -m)" -R "$0" "$@"
fi

build=$(realpath "$1")
shots=$(realpath -m "$2")
linux_shots=${3:-}
mkdir -p "$shots"
here=$(dirname "$(realpath "$0")")

# shellcheck source=../e2e/common.sh
source "$here/../e2e/common.sh"
require_tools windows-e2e Xvfb xdotool import "$convert" compare wine wineboot wineserver cpack \
    unzip sha256sum localedef
begin_work
# Wine's server of this run's prefix and the programs it keeps (explorer, services)
# are ended before the work directory goes: they would still write into it.
end_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    end_work
}
trap end_wine EXIT
# step WHAT: a line of the run's log, with the time, of what the run does or saw.
step() { echo "$(date +%T.%3N) $*"; }
# visible_windows: the mapped windows, with their names and places.
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "  window $id '$(xdotool getwindowname "$id" 2>/dev/null)'" \
            "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *//p' | tr '\n' ' ')"
    done
}
# On failure: the screen as it was (failure.png) and every visible window.
fail() {
    echo "windows end-to-end FAILED: $* (display ${DISPLAY:-})"
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$shots/failure.png" 2>/dev/null && echo "the screen: $shots/failure.png"
        visible_windows
    fi
    tail -n 40 "$work"/*.log 2>/dev/null
    exit 1
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails naming WHAT
# after SECONDS. The deadlines are far above what a loaded machine needs: the checks
# wait for the condition itself, never for a fixed time.
wait_until() {
    local seconds=$1 what=$2
    shift 2
    local start=$SECONDS end=$((SECONDS + seconds))
    until "$@" >/dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "$what"
        sleep 0.2
    done
    step "after $((SECONDS - start)) s: $*"
}

# Both packages, made from this build as the workflow makes them.
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed"
installer=$(find "$work/packages" -maxdepth 1 -name '*-setup.exe')
zip=$(find "$work/packages" -maxdepth 1 -name '*.zip')
[ -f "$installer" ] && [ -f "$zip" ] || fail "cpack made no installer or no ZIP"

# Wine takes the ANSI code page from the locale: a Russian one, 1251, as on the
# depots' Windows. (With Western 1252, Wine's shortcuts lose the folder's Cyrillic
# name; the ZIP's run below keeps the machine's locale, so the program itself meets
# a code page without Cyrillic too.)
machine_lang=${LANG:-}
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.log" 2>&1 ||
    fail "localedef could not make ru_RU.UTF-8"
export LOCPATH=$work/locale LANG=ru_RU.UTF-8
unset LC_ALL

start_xvfb 1024x768 "$work/xvfb.log"
# A fresh prefix and home of this run's own. Wine's menu builder would copy the
# shortcut into the Linux desktop's menus under HOME: it is left out, as the Linux
# side is not what is tested.
export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$HOME"
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
wineserver -w
# The fonts of the Windows tests, which draw every letter (tools/wine-fonts.sh).
# shellcheck source=../../tools/wine-fonts.sh
source "$here/../../tools/wine-fonts.sh"
wine_fonts_setup || fail "the fonts could not be set up in the prefix"

# The prefix's state: every path under drive_c, and the registry's keys and values
# without the times Wine stamps on them.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -printf '%y %p\n' | LC_ALL=C sort) >"$work/$1.tree"
    for hive in user system; do
        grep -v '^#time=' "$WINEPREFIX/$hive.reg" | sed 's/^\(\[.*\]\) [0-9]*$/\1/' >"$work/$1.$hive.reg"
    done
}
snapshot before

wine "$installer" /S >"$work/install.log" 2>&1 || fail "the installer failed"
wineserver -w
user_dir=$(cd "$WINEPREFIX/drive_c/users" && find . -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
user_dir=$WINEPREFIX/drive_c/users/${user_dir#./}
install_dir="$user_dir/AppData/Local/Programs/Нормодок"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Нормодок.lnk"
[ -f "$install_dir/normodoc.exe" ] || fail "the program is not in \$LOCALAPPDATA\\Programs\\Нормодок"
[ -f "$shortcut" ] || fail "no Start-menu shortcut Нормодок"
grep -q '^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Normodoc\]' "$WINEPREFIX/user.reg" ||
    fail "no uninstall entry under HKCU"
snapshot installed
# Lines of a registry difference that name the program, its uninstall key or its
# uninstaller's temporary copy ("Нормодок" is written as \x41d\x43e...).
names_program() {
    grep -i -e normodoc -e 'Нормодок' -e '\\x41d\\x43e\\x440\\x43c' -e '~nsu' "$1" || true
}
# Per user: nothing of the installer's in the machine's part of the registry, where
# Wine stamps its devices anew whenever a program starts on a display.
diff "$work/before.system.reg" "$work/installed.system.reg" >"$shots/install_system.reg.diff" || true
left=$(names_program "$shots/install_system.reg.diff")
[ -z "$left" ] || fail "the installer wrote into HKLM: $left"

# The data directory's names, sizes and digests, to see that the program wrote nothing.
digests() { (cd "$1" && find . -type f -printf '%p %s\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2); }
digests "$install_dir" >"$work/data.before"

settle_pixel() { # settle_pixel SHOT X Y WANT|!WANT: the window's pixel becomes (or leaves) WANT
    local want=$4
    shot "$1"
    if [ "${want#!}" != "$want" ]; then [ "$(pixel "$1" "$2" "$3")" != "${want#!}" ]; else [ "$(pixel "$1" "$2" "$3")" = "$want" ]; fi
}
shot() { import -window root -crop "632x453+$wx+$wy" +repage "$shots/$1.png"; }
pixel() {
    "$convert" "$shots/$1.png" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}
has_text() {
    "$convert" "$shots/$1.png" -crop "$2" +repage -format '%[fx:minima.intensity<0.3?1:0]' info: | grep -q 1
}
# The search panel is on display: the left edge of its number label's box, where the
# start screen has the photograph and the testing panel its background.
search_panel() { settle_pixel "$1" 365 175 '0,0,0'; }
# A record is on display: text inside the number label, on a shot of its own.
has_record() { shot "$1" && has_text "$1" 170x15+367+168; }
click_menu() {
    step "click on the section menu's line at $1"
    xdotool mousemove "$((wx + 24))" "$((wy + 224 + $1 + 8))" click 1
}
help_window() { xdotool search --onlyvisible --name '^Справка — ' 2>/dev/null | head -n1; }
no_help_window() { [ -z "$(help_window)" ]; }

# start_program LOG COMMAND...: starts the program and waits for its window; sets
# window, wx and wy, and app_pid to the program's process (the one that owns the
# window: a shortcut is opened by Wine's start, which does not wait for it).
start_program() {
    local log=$1
    shift
    step "start: $*"
    "$@" >"$work/$log" 2>&1 &
    starter=$!
    find_window
    app_pid=$(xdotool getwindowpid "$window")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wx=$X
    wy=$Y
    step "window $window of process $app_pid at $X,$Y, ${WIDTH}x${HEIGHT}"
    [ "$WIDTH" = 632 ] && [ "$HEIGHT" = 453 ] || fail "window is ${WIDTH}x${HEIGHT}, not 632x453"
    # Painted: the photograph shows through where the testing panel will lie, and the
    # section menu has its background (a window not yet painted shows what lay beneath
    # it, the black screen).
    wait_until 30 "no photograph on the start screen" painted_start
}
painted_start() {
    settle_pixel start 450 300 '!192,192,192' && [ "$(pixel start 450 300)" != 0,0,0 ] &&
        [ "$(pixel start 100 300)" = 192,192,192 ]
}
quit_by_menu() {
    click_menu 202  # Выход из программы
    local end=$((SECONDS + 30))
    while kill -0 "$app_pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "the program did not end on the exit option"
        sleep 0.2
    done
    app_pid=""
    # Started directly, its status is the program's own.
    wait "$starter" || fail "the program exited with an error"
}

# The installed program, from its shortcut as the Start menu starts it; +loaddll
# tells which libraries it loads, and from where.
start_program app.log env WINEDEBUG=+loaddll wine start /unix "$shortcut"
[ "$X" = 196 ] || fail "window left edge at $X, not 196 (centred on 1024)"
shot start

click_menu 182  # Изучение документов и проверка знаний
wait_until 20 "the testing panel did not open" settle_pixel testing 450 300 '192,192,192'

# A study run on the topic chosen from the keyboard; lines 1 and 2 together are the
# right answer to no question, so the explanation opens in the help viewer.
# The box is editable: the click puts the cursor into its text, and each Down chooses
# the next topic. The program takes input in the order it was sent, so the clicks
# below come after all six.
step "click into the topic box, then Down 6 times"
xdotool mousemove "$((wx + 480))" "$((wy + 72))" click 1
xdotool key --delay 80 Down Down Down Down Down Down
has_question() { shot question && has_text question 300x60+285+245; }
wait_until 20 "no question on display" has_question
step "click on answer lines 1 and 2"
xdotool mousemove "$((wx + 330))" "$((wy + 245))" click 1
xdotool mousemove "$((wx + 330))" "$((wy + 257))" click 1
wait_until 20 "the answer lines were not ticked" settle_pixel ticked 300 257 '0,0,128'
step "Return on the answer list"
xdotool key Return
wait_until 30 "a wrong answer in study mode opened no help viewer" help_window
help_win=$(help_window)
step "help viewer $help_win: $(xdotool getwindowgeometry "$help_win" | sed -n 's/^ *//p' | tr '\n' ' ')"
eval "$(xdotool getwindowgeometry --shell "$help_win" | sed 's/^/H/')"
# Painted: the contents' white below the tree.
help_painted() {
    import -window "$help_win" "$shots/help.png" &&
        [ "$("$convert" "$shots/help.png" -format '%[fx:int(255*p{100,'"$((HHEIGHT - 20))"'}.r)]' info:)" = 255 ]
}
wait_until 30 "the help viewer shows no page" help_painted
# Printing: the printing module and Qt Print Support are loaded on the first print.
# Wine has no printer, so the request shows nothing and Escape then closes the viewer:
# the program takes it only once the request has returned. (A print dialog would take
# the Escape itself and leave the viewer open.) Without a window manager, Wine holds
# the program up to 2 s on hiding a window: the viewer goes, and the section menu's
# click is handled, only after that.
step "click into the help viewer, Ctrl+P"
xdotool mousemove "$((HX + HWIDTH / 2))" "$((HY + HHEIGHT / 2))" click 1
xdotool key ctrl+p
wait_until 30 "Ctrl+P loaded no printing module" grep -q 'libnormodoc_print.dll' "$work/app.log"
step "Escape; visible:
$(visible_windows)"
xdotool key Escape
wait_until 30 "Escape after the print request did not close the help viewer" no_help_window

click_menu 164  # Ускоренный поиск документов
wait_until 20 "the search panel did not open" search_panel browse
# The first record is on display: text inside its number label.
wait_until 20 "no record on display in browse mode" has_record browse
quit_by_menu
wineserver -w

# What it loaded from its folder: every shipped library but libpq and its OpenSSL,
# which only a server needs; and nothing from outside the folder but Windows' own.
# (Wine writes a path's backslashes doubled and "Нормодок" as \041d\043e...)
folder_name='Programs/\041d\043e\0440\043c\043e\0434\043e\043a/'
loaded=$(sed -n 's/.*Loaded L"\([^"]*\)".*: native.*/\1/p' "$work/app.log" | sed 's|\\\\|/|g' | LC_ALL=C sort -u)
echo "$loaded" >"$shots/loaded_libraries.txt"
from_folder=$(while IFS= read -r path; do
    [[ $path == *"$folder_name"* && $path != *.exe ]] && echo "${path#*"$folder_name"}"
done <<<"$loaded" | LC_ALL=C sort -u)
shipped=$(cd "$install_dir" && find . -name '*.dll' | sed 's|^\./||' | LC_ALL=C sort)
expected_loaded=$(grep -vx -e libpq.dll -e libssl-3-x64.dll -e libcrypto-3-x64.dll <<<"$shipped")
[ "$from_folder" = "$expected_loaded" ] || fail "the program loaded other libraries from its folder than shipped:
$(diff <(echo "$expected_loaded") <(echo "$from_folder") | grep '^[<>]')"
outside=$(grep -viF "$folder_name" <<<"$loaded" | grep -vi '^C:/windows/' || true)
[ -z "$outside" ] || fail "the program loaded libraries from outside its folder and Windows: $outside"

digests "$install_dir" >"$work/data.after"
diff "$work/data.before" "$work/data.after" || fail "the program changed its folder"

# The uninstaller leaves the prefix as it found it. It runs as a copy in the
# temporary folder, which can only go at the next restart: Wine's machine is
# restarted for that (its device keys in HKLM are stamped anew then).
wine "$install_dir/uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
wineserver -w
wineboot -r >>"$work/wineboot.log" 2>&1
wineserver -w
snapshot after
tree_diff=$(diff "$work/before.tree" "$work/after.tree" | grep '^[<>]' || true)
echo "$tree_diff" >"$shots/uninstall_tree.diff"
[ -z "$tree_diff" ] || fail "files differ after the uninstall:
$tree_diff"
diff "$work/before.user.reg" "$work/after.user.reg" >"$shots/uninstall_user.reg.diff" ||
    fail "HKCU differs after the uninstall:
$(head -n 20 "$shots/uninstall_user.reg.diff")"
# HKLM: what the restart stamps anew, but nothing of the program or its uninstaller.
diff "$work/before.system.reg" "$work/after.system.reg" >"$shots/uninstall_system.reg.diff" || true
left=$(names_program "$shots/uninstall_system.reg.diff")
[ -z "$left" ] || fail "HKLM still names the program after the uninstall: $left"

# The ZIP runs from any folder: unpacked into a user's folder with a blank and
# Cyrillic letters in its name, as on a USB stick; in the machine's own locale.
export LANG=$machine_lang
portable="$WINEPREFIX/drive_c/Флешка депо"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
folder=$(find "$portable" -mindepth 1 -maxdepth 1 -type d)
[ -f "$folder/normodoc.exe" ] || fail "the ZIP has no folder with normodoc.exe"
digests "$folder" >"$work/zip.before"
start_program zip.log wine "$folder/normodoc.exe"
shot zip_start
click_menu 164
wait_until 20 "the search panel did not open from the ZIP's folder" search_panel zip_browse
wait_until 20 "no record on display from the ZIP's folder" has_record zip_browse
quit_by_menu
digests "$folder" >"$work/zip.after"
diff "$work/zip.before" "$work/zip.after" || fail "the program changed the ZIP's folder"

if [ -n "$linux_shots" ] && [ -f "$linux_shots/start.png" ]; then
    "$here/compare_start_screens.sh" "$linux_shots/start.png" "$shots/start.png" "$shots" ||
        fail "the start screen does not look as on Linux"
fi
echo "windows end-to-end passed; screenshots in $shots"
