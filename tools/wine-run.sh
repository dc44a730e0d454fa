#!/bin/bash
# Runs a program of the Windows build under Wine: the emulator of the windows preset
# (CMAKE_CROSSCOMPILING_EMULATOR), for the tests, their discovery and the build-time
# help check.
#
#   tools/wine-run.sh BUILD_DIR PROGRAM.exe [ARGUMENT...]
#
# The Wine prefix is BUILD_DIR/wine, made on first use under a lock (ctest starts many
# at once). The DLLs are found through WINEPATH: Qt's and the libraries' from the
# cache that BUILD_DIR was configured with (BUILD_DIR/windows-root), and the MinGW
# runtime. Wine hands no QT_* variable to a Windows program, so each is passed as
# WINEQT_*, which arrives as QT_*. With QT_QPA_PLATFORM=windows the program gets an
# X server of its own (Xvfb, 1024 x 768 unless NORMODOC_WINE_SCREEN says otherwise),
# ended with it; every other run has no display at all.
set -euo pipefail

build=$(realpath "$1")
shift
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }
root=$(cat "$build/windows-root")

export WINEPREFIX="$build/wine"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$root/qt/bin;$root/deps/bin;/usr/lib/gcc/x86_64-w64-mingw32/12-posix;/usr/x86_64-w64-mingw32/lib"

{
    flock 9
    if [ ! -e "$WINEPREFIX/.normodoc-ready" ]; then
        rm -rf "$WINEPREFIX"
        DISPLAY= wineboot -i >"$build/wine-boot.log" 2>&1
        wineserver -w
        touch "$WINEPREFIX/.normodoc-ready"
    fi
} 9>"$build/wine.lock"

while IFS='=' read -r -d '' name value; do
    [[ $name == QT_* ]] && export "WINE$name=$value"
done < <(env -0)

xvfb_pid=""
end() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap end EXIT

if [[ ${QT_QPA_PLATFORM:-} == windows* ]]; then
    # A display number of our own, as tests/e2e/common.sh takes one: under a lock held
    # while the program runs, with no server on it.
    for attempt in $(seq 40); do
        number=$((200 + RANDOM % 600))
        if [ -n "${xvfb_lock:-}" ]; then exec {xvfb_lock}>&-; fi
        exec {xvfb_lock}>"/tmp/normodoc-xvfb-$number.lock"
        flock -n "$xvfb_lock" || continue
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 "${NORMODOC_WINE_SCREEN:-1024x768}x24" -nolisten tcp \
            >"$build/xvfb-$number.log" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$number"
        for _ in $(seq 200); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$xvfb_pid" ] &&
                xdotool getdisplaygeometry >/dev/null 2>&1 && break 2
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [ -n "$xvfb_pid" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
else
    unset DISPLAY
fi

# Not exec: the X server is ended when the program has.
status=0
wine "$@" || status=$?
exit "$status"
