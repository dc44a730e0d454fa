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
# X server of its own (Xvfb, 1024 x 768 unless NORMODOC_WINE_SCREEN says otherwise;
# several sizes there, such as "800x600 1024x768", are screens side by side)
# and a Wine prefix of its own (hard links to the shared one), so that no other test's
# desktop, screen size, focus or window shares its Wine server; both are ended and
# removed with it. Every other run has no display at all and shares the prefix, unless
# NORMODOC_WINE_OWN_PREFIX=1 asks for one of its own: Wine writes the locale a program
# runs in into the prefix's registry, so a run in a locale of its own takes it.
set -euo pipefail

# Wine with the address space laid out as at every start: Debian's wine64 8.0 has no
# preloader, and with randomization its loader's heap may come to cover the shared
# user data at 0x7ffe0000, when Wine exits 1 at once ("failed to map the shared user
# data", which WINEDEBUG=-all hides): 2 starts in 6,000 of an empty program, none
# in 4,489 under setarch -R. So the whole script runs under it.
if [ -z "${NORMODOC_WINE_FIXED_LAYOUT:-}" ]; then
    export NORMODOC_WINE_FIXED_LAYOUT=1
    exec setarch "$(uname -m)" -R "$0" "$@"
fi

build=$(realpath "$1")
shift
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR PROGRAM.exe [ARGUMENT...]" >&2; exit 2; }
root=$(cat "$build/windows-root")

# shellcheck source=wine-fonts.sh
source "$(dirname "$(realpath "$0")")/wine-fonts.sh"
export WINEPREFIX="$build/wine"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$root/qt/bin;$root/deps/bin;/usr/lib/gcc/x86_64-w64-mingw32/12-posix;/usr/x86_64-w64-mingw32/lib"

# What a ready prefix was made with: one made otherwise is made again.
ready="fonts: ${wine_font_replacements[*]}"
{
    flock 9
    if [ "$(cat "$WINEPREFIX/.normodoc-ready" 2>/dev/null)" != "$ready" ]; then
        rm -rf "$WINEPREFIX" "$build/wine-template"
        # In one locale whoever comes first: Wine keeps some of it (the charset of the
        # system fonts), and the prefix of a test that runs in a locale of its own
        # would otherwise depend on which test made the prefix.
        DISPLAY= env -u LOCPATH -u LANG -u LANGUAGE LC_ALL=C.UTF-8 wineboot -i \
            >"$build/wine-boot.log" 2>&1
        wineserver -w
        (unset LOCPATH LANG LANGUAGE; DISPLAY='' LC_ALL=C.UTF-8 wine_fonts_setup) ||
            { echo "$0: the fonts could not be set up in $WINEPREFIX" >&2; exit 1; }
        # The prefixes of their own are copied from this one, on which nothing runs: the
        # shared prefix changes while other tests run.
        cp -al "$WINEPREFIX" "$build/wine-template"
        for reg in "$build/wine-template"/*.reg; do
            rm -f "$reg"
            cp "$WINEPREFIX/${reg##*/}" "$reg"
        done
        echo "$ready" >"$WINEPREFIX/.normodoc-ready"
    fi
} 9>"$build/wine.lock"

while IFS='=' read -r -d '' name value; do
    [[ $name == QT_* ]] && export "WINE$name=$value"
done < <(env -0)

xvfb_pid=""
own_prefix=""
end() {
    if [ -n "$own_prefix" ]; then
        WINEPREFIX=$own_prefix wineserver -k 2>/dev/null || true
        WINEPREFIX=$own_prefix wineserver -w 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    [ -n "$own_prefix" ] && rm -rf -- "$own_prefix"
    return 0
}
trap end EXIT

if [[ ${QT_QPA_PLATFORM:-} == windows* ]]; then
    # A display number of our own, as tests/e2e/common.sh takes one: under a lock held
    # while the program runs, with no server on it; and, as there, a server that never
    # resets, which would drop a program still connecting.
    for attempt in $(seq 40); do
        number=$((200 + RANDOM % 600))
        if [ -n "${xvfb_lock:-}" ]; then exec {xvfb_lock}>&-; fi
        exec {xvfb_lock}>"/tmp/normodoc-xvfb-$number.lock"
        flock -n "$xvfb_lock" || continue
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        screens=()
        count=0
        for size in ${NORMODOC_WINE_SCREEN:-1024x768}; do
            screens+=(-screen "$count" "${size}x24")
            count=$((count + 1))
        done
        [ "$count" -gt 1 ] && screens+=(+xinerama)
        Xvfb ":$number" "${screens[@]}" -nolisten tcp -noreset >"$build/xvfb-$number.log" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$number"
        for _ in $(seq 200); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            [ -e "/tmp/.X$number-lock" ] &&
                [ "$(tr -d ' \n' <"/tmp/.X$number-lock")" = "$xvfb_pid" ] &&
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

if [ -n "$xvfb_pid" ] || [ "${NORMODOC_WINE_OWN_PREFIX:-}" = 1 ]; then
    # Links to the template's files, which no program writes, and copies of the
    # registry, which the Wine server writes in place.
    own_prefix=$(mktemp -d "$build/wine-run.XXXXXX")
    cp -al "$build/wine-template/." "$own_prefix/"
    for reg in "$own_prefix"/*.reg; do
        rm -f "$reg"
        cp "$build/wine-template/${reg##*/}" "$reg"
    done
    export WINEPREFIX=$own_prefix
fi

# Not exec: the X server is ended when the program has.
status=0
wine "$@" || status=$?
exit "$status"
