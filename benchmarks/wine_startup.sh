#!/usr/bin/env bash
# Start-up of the Windows program under Wine against the bare Qt window
# (benchmarks/bare_window.cpp) cross-built the same way, both from one folder as the
# packages install them. It runs the Linux start-up benchmark
# (normodoc_startup_benchmark of the test build, built here if missing), which starts
# the two in turn, the order turned from round to round, and takes the time from the
# start to the first drawing into a window of that process as the X server sees it.
# Wine's server is kept running between the starts, as on a desktop where Wine is in
# use. Reports; measures nothing when it cannot, and never fails a build.
# Usage: benchmarks/wine_startup.sh [WINDOWS_BUILD_DIR [RUNS]]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$src/build/windows}")
runs=${2:-11}
benchmark=$src/build/test/bin/normodoc_startup_benchmark
if [ ! -x "$benchmark" ]; then
    [ -d "$src/build/test" ] || cmake --preset test -S "$src" >/dev/null
    cmake --build "$src/build/test" --target normodoc_startup_benchmark >/dev/null
fi
[ -f "$build/bin/normodoc_bare_window.exe" ] ||
    cmake --build "$build" --target normodoc_bare_window >/dev/null

# shellcheck source=../tests/e2e/common.sh
source "$src/tests/e2e/common.sh"
fail() { echo "wine start-up: $*"; exit 1; }
begin_work
server_up=""
end_bench() {
    if [ -n "$server_up" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
    fi
    end_work
}
trap end_bench EXIT

cmake --install "$build" --prefix "$work/folder" >/dev/null
cp "$build/bin/normodoc_bare_window.exe" "$work/folder/"
start_xvfb 1024x768 "$work/xvfb.log"
export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1
wineserver -w
# The fonts of the Windows tests (tools/wine-fonts.sh).
# shellcheck source=../tools/wine-fonts.sh
source "$src/tools/wine-fonts.sh"
wine_fonts_setup
wineserver -p
server_up=1
# The benchmark starts a program without arguments: one small script for each, which
# the shell replaces by Wine, so that the process it waits for is the Windows one.
for name in normodoc normodoc_bare_window; do
    printf '#!/bin/sh\nexec wine "%s"\n' "$work/folder/$name.exe" >"$work/$name"
    chmod +x "$work/$name"
done
"$benchmark" --runs "$runs" "$work/normodoc" "$work/normodoc_bare_window"
