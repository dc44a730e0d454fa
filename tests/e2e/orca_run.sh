#!/usr/bin/env bash
# A study run and the search panel taken by keyboard alone with Orca, the desktop's
# screen reader, on the real program's window, in the Russian locale of the depots'
# desktops: an X server, a session bus and the accessibility bus of the run's own,
# the window manager, then Orca (its speech logged, not played: orca_speech.py), and
# the program last, as on a desktop where the screen reader runs from log-in.
# orca_walk.py presses the keys and compares what Orca says with what should be said.
# Usage: orca_run.sh NORMODOC SOURCE_DIR (LOCPATH, LANG and LC_ALL from the caller)
set -euo pipefail
exe=$(realpath "$1")
source_dir=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

# shellcheck source=common.sh
source "$here/common.sh"
require_tools orca Xvfb xdotool dbus-run-session dbus-update-activation-environment openbox wmctrl
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "orca: at-spi2-core is missing"; exit 1; }
/usr/bin/python3 -c 'import pyatspi, orca.debug' 2>/dev/null || { echo "orca: python3-pyatspi or orca is missing"; exit 1; }

if [ -z "${NORMODOC_ORCA_SESSION:-}" ]; then
    export NORMODOC_ORCA_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

begin_work
orca_pid=""
end_orca() { [ -n "$orca_pid" ] && kill "$orca_pid" 2>/dev/null || true; end_work; }
trap end_orca EXIT
fail() { echo "orca FAILED: $*"; tail -n 40 "$work/orca.out" "$work/app.log" 2>/dev/null; exit 1; }

# The accessibility bus keeps its socket in this run's own runtime directory (see
# run_e2e.sh).
dbus-update-activation-environment XDG_RUNTIME_DIR="$work"
start_xvfb 1024x768 "$work/xvfb.log"
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.UpdateActivationEnvironment dict:string:string:XDG_RUNTIME_DIR,"$work" >/dev/null
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
    fail "the accessibility bus does not start"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "the window manager did not start"

# Orca, up and listening before the program starts; it switches accessibility on.
"$here/orca_speech.py" "$work/speech.log" "$work/prefs" >"$work/orca.out" 2>&1 &
orca_pid=$!
for _ in $(seq 300); do
    grep -q "SPEECH OUTPUT: 'Чтение с экрана включено" "$work/speech.log" 2>/dev/null && break
    kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended at start"
    sleep 0.1
done
grep -q "SPEECH OUTPUT: 'Чтение с экрана включено" "$work/speech.log" || fail "Orca did not say it is on"

"$exe" >"$work/app.log" 2>&1 &
app_pid=$!
find_window
status=0
/usr/bin/python3 "$here/orca_walk.py" "$work/speech.log" "$source_dir" || status=$?
[ -n "${NORMODOC_ORCA_SAID:-}" ] && mkdir -p "$(dirname "$NORMODOC_ORCA_SAID")"
grep -a 'SPEECH OUTPUT' "$work/speech.log" | cut -c18- >"${NORMODOC_ORCA_SAID:-/dev/null}" || true
[ "$status" = 0 ] || fail "Orca did not say what a sighted user sees"
echo "orca end-to-end passed"
