#!/usr/bin/env bash
# The installer's life cycle in a training room, under Wine: one prefix goes through a
# table of steps (installs, installs again, into a chosen folder, for all users and for
# the current user, uninstalls, with the program running and not, silently and through
# the wizard's pages) and after each the program's folders, its Start-menu shortcuts
# (which copy each starts) and its uninstall entries under HKCU and HKLM are compared
# with the row; at the end the prefix is compared with its state before the first
# install. A refusal leaves everything as it was: the row's state is "same" then.
# Wine gives every account administrator rights: the refusals without them are run on
# an installer made from the same script with NORMODOC_TEST_NOT_ADMIN.
# Usage: run_installer_lifecycle.sh BUILD_DIR
set -euo pipefail

# Wine with the address space laid out as at every start (see tools/wine-run.sh).
if [ -z "${NORMODOC_WINE_FIXED_LAYOUT:-}" ]; then
    export NORMODOC_WINE_FIXED_LAYOUT=1
    exec setarch "$(uname -m)" -R "$0" "$@"
fi

build=$(realpath "$1")
# The screen on a failure, and the box that asks to close the running program.
shots=$build/screenshots/installer
mkdir -p "$shots"
here=$(dirname "$(realpath "$0")")
# shellcheck source=../e2e/common.sh
source "$here/../e2e/common.sh"
require_tools installer-lifecycle Xvfb xdotool import md5sum wine wineboot wineserver cpack makensis \
    localedef iconv python3
raw=$build/bin/normodoc_raw_command.exe
[ -f "$raw" ] || { echo "installer-lifecycle: $raw is missing: build the windows preset"; exit 1; }
begin_work
end_wine() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    end_work
}
trap end_wine EXIT
started=$SECONDS
step() { echo "$(date +%T.%3N) $*"; }
fail() {
    echo "installer life cycle FAILED: $*"
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$shots/failure.png" 2>/dev/null && echo "the screen: $shots/failure.png"
    fi
    tail -n 20 "$work"/*.log 2>/dev/null
    exit 1
}

# The installer as the workflow makes it, and the one that takes its account for one
# without administrator rights, made by makensis from the same script.
cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$work/packages" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed"
installer=$(find "$work/packages" -maxdepth 1 -name '*-setup.exe')
[ -f "$installer" ] || fail "cpack made no installer"
script=$(find "$work/packages/_CPack_Packages" -name project.nsi)
sed "s|^OutFile .*|OutFile \"$work/not-admin-setup.exe\"|" "$script" >"${script%/*}/not-admin.nsi"
makensis -V2 -DNORMODOC_TEST_NOT_ADMIN "${script%/*}/not-admin.nsi" >"$work/makensis.log" 2>&1 ||
    fail "makensis failed on the installer without administrator rights"
step "installers made"

# A Russian locale (code page 1251), as run_wine_e2e.sh runs the installer.
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.log" 2>&1 ||
    fail "localedef could not make ru_RU.UTF-8"
export LOCPATH=$work/locale LANG=ru_RU.UTF-8
unset LC_ALL
start_xvfb 1024x768 "$work/xvfb.log"
export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$HOME"
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed"
wineserver -w
step "prefix made"
winuser=$(cd "$WINEPREFIX/drive_c/users" && find . -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)
winuser=${winuser#./}

# The folders by letter: the default ones of the two modes, a chosen one with Cyrillic
# letters and blanks (its parent made by the install), and a leftover copy's.
declare -A folder=(
    [L]="C:\\users\\$winuser\\AppData\\Local\\Programs\\Нормодок"
    [D]="C:\\Программы депо\\Нормодок тест"
    [P]="C:\\Program Files\\Нормодок"
    [O]="C:\\Старая копия"
)
# The parents that an install may create, by the letter of the folder inside.
declare -A parent=([L]="C:\\users\\$winuser\\AppData\\Local\\Programs" [D]="C:\\Программы депо")
unix() { local p=${1//\\//}; echo "$WINEPREFIX/drive_c/${p#C:/}"; }
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Normodoc'
user_menu=$(unix "C:\\users\\$winuser\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Нормодок.lnk")
common_menu=$(unix "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Нормодок.lnk")

# letter PATH: the letter of a folder, ? for any other.
letter() {
    local l
    for l in "${!folder[@]}"; do
        [ "${1,,}" = "${folder[$l],,}" ] && { echo "$l"; return; }
    done
    echo "?"
}
# entry ROOT: the letter of the folder that ROOT's uninstall entry names, - without one.
entry() {
    local file="$work/entry.reg" location
    rm -f "$file"
    wine reg export "$1\\$key" "$(winepath -w "$file")" /y >/dev/null 2>&1 || { echo -; return; }
    location=$(iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' |
        sed -n 's/^"InstallLocation"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g')
    letter "$location"
}
# shortcut FILE: the letter of the folder whose program it starts, - without one.
shortcut() {
    [ -f "$1" ] || { echo -; return; }
    local l
    for l in "${!folder[@]}"; do
        python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
texts = [data[at:len(data) - (len(data) - at) % 2].decode("utf-16-le", "replace").lower() for at in (0, 1)]
sys.exit(0 if any((sys.argv[2] + "\\normodoc.exe").lower() in text for text in texts) else 1)
' "$1" "${folder[$l]}" && { echo "$l"; return; }
    done
    echo "?"
}
# state: the entries, the shortcuts, the folders that exist and the parents left.
state() {
    local l copies="" parents=""
    for l in D L O P; do [ -e "$(unix "${folder[$l]}")" ] && copies+=$l; done
    for l in D L; do [ -e "$(unix "${parent[$l]}")" ] && parents+=$l; done
    echo "hkcu=$(entry HKCU) hklm=$(entry HKLM) menu=$(shortcut "$user_menu")" \
        "common=$(shortcut "$common_menu") copies=${copies:--} parents=${parents:--}"
}
# snapshot NAME: the whole of drive_c and both entries, for a row that changes nothing.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . -printf '%y %s %p\n' | grep -v '^. [0-9]* ./users/[^/]*/Temp' |
        LC_ALL=C sort) >"$work/$1.tree"
    local root
    for root in HKCU HKLM; do
        rm -f "$work/$1.$root.reg"
        wine reg export "$root\\$key" "$(winepath -w "$work/$1.$root.reg")" /y >/dev/null 2>&1 || true
    done
}
same_as() {
    snapshot now
    local name
    for name in tree HKCU.reg HKLM.reg; do
        cmp -s "$work/$1.$name" "$work/now.$name" 2>/dev/null ||
            { [ ! -e "$work/$1.$name" ] && [ ! -e "$work/now.$name" ]; } || {
            diff "$work/$1.$name" "$work/now.$name" | head -n 20
            return 1
        }
    done
}

# The temporary copy that a plain uninstall.exe starts, and which it does not wait for.
uninstaller_copies() {
    local pid
    for pid in $(pgrep -f '~nsu' || true); do
        grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
    done
    return 0
}
wait_uninstaller() {
    local end=$((SECONDS + 120))
    while [ -n "$(uninstaller_copies)" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "the uninstaller's copy did not end"
        sleep 0.2
    done
}
app_pid=""
# settle: Wine's server ends (and writes its registry) once no program runs.
settle() { [ -n "$app_pid" ] || wineserver -w; }

# The actions of the table's rows. Each sets code to the exit code.
act_install() { code=0; wine "$raw" "$installer" "$@" >>"$work/install.log" 2>&1 || code=$?; }
act_install_not_admin() {
    code=0
    wine "$raw" "$work/not-admin-setup.exe" "$@" >>"$work/install.log" 2>&1 || code=$?
}
# uninstall X: uninstall.exe /S as the entry's QuietUninstallString runs it; it hands
# over to its temporary copy at once (exit code 0), which this waits for.
act_uninstall() {
    code=0
    wine "$raw" "${folder[$1]}\\uninstall.exe" /S >>"$work/uninstall.log" 2>&1 || code=$?
    wait_uninstaller
}
# uninstall_here X [UNINSTALLER]: in place (_?=), whose exit code is the uninstall's.
act_uninstall_here() {
    code=0
    local uninstaller=${folder[$1]}\\uninstall.exe
    [ -n "${2:-}" ] && uninstaller=$(winepath -w "$2")
    wine "$raw" "$uninstaller" /S "_?=${folder[$1]}" \
        >>"$work/uninstall.log" 2>&1 || code=$?
}
# start X: the program from X's folder, until its window is on the screen (it holds its
# mark from its first line on).
act_start() {
    code=0
    wine "$(unix "${folder[$1]}")/normodoc.exe" >"$work/app.log" 2>&1 &
    app_pid=$!
    local end=$((SECONDS + 90))
    until xdotool search --onlyvisible --name '^Нормодок$' >/dev/null 2>&1; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program from ${folder[$1]} ended at once"
        [ "$SECONDS" -lt "$end" ] || fail "the program from ${folder[$1]} showed no window"
        sleep 0.2
    done
    step "the program runs from ${folder[$1]}: process $app_pid"
}
act_stop() {
    code=0
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
# copy X Y: a leftover copy of X's folder in Y, as an earlier installer left it.
act_copy() { code=0; cp -a "$(unix "${folder[$1]}")" "$(unix "${folder[$2]}")"; }
# keep_uninstaller X: the uninstaller of X's folder kept aside, to run on another folder.
act_keep_uninstaller() { code=0; cp "$(unix "${folder[$1]}")/uninstall.exe" "$work/kept-uninstall.exe"; }

# The wizards, driven by clicks at their buttons' places (Wine draws NSIS's pages the
# same each time, 497 x 333): each click waits until the window's picture has changed
# and then stays the same, or for the window that must come.
wizard_size=497x333
# window_of NAME SIZE: the visible window of that name and size, if any.
window_of() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1 *\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "${WIDTH}x$HEIGHT" = "$2" ] && { echo "$id"; return 0; }
    done
    return 1
}
# box_of NAME: a message box of that name (any size but a wizard's).
box_of() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1 *\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
        [ "${WIDTH}x$HEIGHT" != "$wizard_size" ] && { echo "$id"; return 0; }
    done
    return 1
}
wait_for() {
    local what=$1 end=$((SECONDS + 60))
    shift
    until "$@" >/dev/null; do
        [ "$SECONDS" -lt "$end" ] || fail "$what"
        sleep 0.2
    done
}
# picture ID: the window's top, where a page has its heading (the welcome and finish
# pages their bitmap) and no caret blinks.
picture() { import -window "$1" -crop 497x56+0+0 +repage rgb:- 2>/dev/null | md5sum; }
# settled ID BEFORE: the picture differs from BEFORE and stays so over three looks.
settled() {
    local a b c
    a=$(picture "$1")
    [ "$a" != "$2" ] || return 1
    sleep 0.3
    b=$(picture "$1")
    sleep 0.3
    c=$(picture "$1")
    [ "$a" = "$b" ] && [ "$b" = "$c" ]
}
# click ID X Y [settle]: a click at X,Y inside the window; with settle, waits for the new page.
click() {
    local before
    before=$(picture "$1")
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove "$((X + $2))" "$((Y + $3))" click 1
    [ "${4:-}" != settle ] || wait_for "the wizard showed no new page after a click at $2,$3" settled "$1" "$before"
}
next_button=(360 312)
# The first page's bitmap, which the welcome and finish pages show at its left.
finish_page() {
    import -window "$1" -crop 1x1+30+150 +repage -format '%[fx:r<0.3 && b>0.4 ? 1 : 0]' info: 2>/dev/null |
        grep -qx 1 && [ "$(picture "$1")" = "$(sleep 0.3; picture "$1")" ]
}
# wizard_install MODE [INSTALLER]: through the pages, MODE "all" or "user" on the mode
# page. With the program running, the box that asks to close it must come at the
# folder page: the program is then closed and the box's first button (retry) pressed.
act_wizard_install() {
    local mode=$1 setup=${2:-$installer} wizard box
    wine "$setup" >>"$work/install.log" 2>&1 &
    local pid=$!
    wait_for "no installer's wizard" window_of "Установка Нормодок" "$wizard_size"
    wizard=$(window_of "Установка Нормодок" "$wizard_size")
    wait_for "the welcome page was not drawn" finish_page "$wizard"
    click "$wizard" "${next_button[@]}" settle   # the licence
    click "$wizard" "${next_button[@]}" settle   # the mode page
    if [ "$mode" = all ]; then click "$wizard" 29 85; else click "$wizard" 29 130; fi
    sleep 0.3
    click "$wizard" "${next_button[@]}" settle   # the folder page
    click "$wizard" "${next_button[@]}"
    if [ -n "$app_pid" ]; then
        wait_for "no box asked to close the running program" box_of "Установка Нормодок"
        box=$(box_of "Установка Нормодок")
        import -window root "$shots/running-box.png"
        act_stop
        click "$box" 103 88   # Повтор
    fi
    wait_for "the wizard reached no finish page" finish_page "$wizard"
    click "$wizard" 186 142   # no start of the program
    code=0
    click "$wizard" "${next_button[@]}"
    wait "$pid" || code=$?
}
# wizard_uninstall X [cancel]: uninstall.exe without /S; with the program running, the
# box that asks to close it must come first, and cancel leaves everything as it was.
act_wizard_uninstall() {
    local box wizard
    wine "$raw" "${folder[$1]}\\uninstall.exe" >>"$work/uninstall.log" 2>&1 || true
    if [ "${2:-}" = cancel ]; then
        wait_for "no box asked to close the running program" box_of "Удаление Нормодок"
        box=$(box_of "Удаление Нормодок")
        click "$box" 209 88   # Отмена
    else
        wait_for "no uninstaller's wizard" window_of "Удаление Нормодок" "$wizard_size"
        wizard=$(window_of "Удаление Нормодок" "$wizard_size")
        # The same place is Удалить on the first page and Закрыть on the last, which is
        # enabled once the removal has ended: a click there each second until it is done.
        local end=$((SECONDS + 60))
        while [ -n "$(uninstaller_copies)" ]; do
            [ "$SECONDS" -lt "$end" ] || fail "the uninstaller's wizard did not close"
            if window_of "Удаление Нормодок" "$wizard_size" >/dev/null; then
                click "$wizard" "${next_button[@]}" 2>/dev/null || true
            fi
            sleep 1
        done
    fi
    wait_uninstaller
    code=0
}

snapshot before
# The hives as Wine writes them, without the times it stamps on them.
hives() {
    local hive
    for hive in user system; do
        grep -v '^#time=' "$WINEPREFIX/$hive.reg" | sed 's/^\(\[.*\]\) [0-9]*$/\1/' >"$work/$1.$hive.hive"
    done
}
hives before
# The table: action and arguments | exit code | the state after it ("same": as before
# the row). Letters: L, D, P, O the folders above; hkcu/hklm the entries' folders,
# menu/common the shortcuts' in the user's and all users' Start menu.
rows=(
    "wizard_install user|0|hkcu=L hklm=- menu=L common=- copies=L parents=L"
    # Again, silently and without a folder: the same folder.
    "install /S|0|hkcu=L hklm=- menu=L common=- copies=L parents=L"
    # Into a chosen folder: the program moves, and nothing stays in the old one.
    "install /S /D=${folder[D]}|0|hkcu=D hklm=- menu=D common=- copies=D parents=D"
    "install /S|0|hkcu=D hklm=- menu=D common=- copies=D parents=D"
    # While the program runs: refused, and nothing changes.
    "start D|0|hkcu=D hklm=- menu=D common=- copies=D parents=D"
    "install /S|3|same"
    "install /S /CURRENTUSER|3|same"
    "uninstall_here D|3|same"
    "uninstall D|0|same"
    "stop|0|same"
    # A leftover copy's uninstaller removes its files only, not the others' shortcut and entry.
    "copy D O|0|hkcu=D hklm=- menu=D common=- copies=DO parents=D"
    "uninstall O|0|hkcu=D hklm=- menu=D common=- copies=D parents=D"
    # For all users, beside the current user's copy; then without a mode: the current user's.
    "install /S /ALLUSERS|0|hkcu=D hklm=P menu=D common=P copies=DP parents=D"
    "install /S|0|hkcu=D hklm=P menu=D common=P copies=DP parents=D"
    "install /S /ALLUSERS /CURRENTUSER|2|same"
    "start P|0|same"
    "install /S /ALLUSERS|3|same"
    "uninstall_here P|3|same"
    "stop|0|same"
    # Through the wizard: all users chosen on the mode page, the running program closed
    # when the box asks; an uninstall cancelled in the box.
    "start P|0|same"
    "wizard_install all|0|hkcu=D hklm=P menu=D common=P copies=DP parents=D"
    "start D|0|same"
    "wizard_uninstall D cancel|0|same"
    "stop|0|same"
    # Without administrator rights: no install and no uninstall for all users.
    "install_not_admin /S /ALLUSERS|2|same"
    "install_not_admin /S /CURRENTUSER|0|hkcu=D hklm=P menu=D common=P copies=DP parents=D"
    # Its mode page: all users cannot be chosen.
    "wizard_install all $work/not-admin-setup.exe|0|hkcu=D hklm=P menu=D common=P copies=DP parents=D"
    "keep_uninstaller D|0|same"
    "uninstall_here P $work/kept-uninstall.exe|2|same"
    "uninstall P|0|hkcu=D hklm=- menu=D common=- copies=D parents=D"
    "wizard_uninstall D|0|hkcu=- hklm=- menu=- common=- copies=- parents=-"
)
number=0
for row in "${rows[@]}"; do
    number=$((number + 1))
    IFS='|' read -r action expected_code expected_state <<<"$row"
    read -r verb args <<<"$action"
    settle
    [ "$expected_state" = same ] && snapshot row
    row_start=$SECONDS
    # The arguments as words, /D='s folder with its blanks too: the raw command line
    # joins them again.
    set -f
    # shellcheck disable=SC2086
    "act_$verb" $args
    set +f
    settle
    if [ "$expected_state" = same ]; then
        got=same
        differences=$(same_as row) || got="changed:
$differences"
    else
        got=$(state)
    fi
    step "row $number ($((SECONDS - row_start)) s): $action -> exit $code, $got"
    [ "$code" = "$expected_code" ] || fail "row $number: $action exited with $code, not $expected_code"
    [ "$got" = "$expected_state" ] || fail "row $number: $action left
  $got
not
  $expected_state"
done

# As before the first install, once Wine's machine has restarted (the uninstallers'
# temporary copies go then).
wineboot -r >>"$work/wineboot.log" 2>&1
wineserver -w
same_as before || fail "the prefix differs from its state before the first install"
hives after
diff "$work/before.user.hive" "$work/after.user.hive" ||
    fail "HKCU differs from its state before the first install"
# HKLM: Wine stamps its devices anew at a restart, but nothing may name the program.
left=$(diff "$work/before.system.hive" "$work/after.system.hive" |
    grep -i -e normodoc -e '\\x41d\\x43e\\x440\\x43c' -e '~nsu' || true)
[ -z "$left" ] || fail "HKLM still names the program: $left"
step "the prefix is as before the first install"
echo "installer life cycle passed: ${#rows[@]} rows in $((SECONDS - started)) s"
