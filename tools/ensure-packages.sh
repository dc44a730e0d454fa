#!/usr/bin/env bash
# Makes sure the Debian packages for building ("program"), for building and testing
# ("test"), for fuzzing ("fuzz", tools/fuzz.sh) or for the Windows build ("windows") are
# installed: installs what is missing when run as root, and otherwise prints the one
# command that installs it.
set -euo pipefail

program=(cmake make g++ qt6-base-dev qt6-tools-dev qt6-documentation-tools
         libsqlite3-dev libqt6help6 fonts-liberation sqlite3 libpq-dev
         qt6-translations-l10n libgumbo-dev pkg-config)
fuzz=(clang libclang-rt-14-dev)
# The Windows build (tools/windows-toolchain.sh): the cross compilers, the tools that
# unpack and build Debian's source packages, Wine with an X server for the tests, NSIS
# and zip for the packages; the two throwaway servers (plain and TLS) that the Windows
# server test logs in to; fonts-croscore: the fonts the tests under Wine draw with
# (tools/wine-fonts.sh); python3 reads the shortcuts in the installer's life cycle test.
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
         dpkg-dev ninja-build tcl patch perl wine wine64 xvfb xauth xdotool imagemagick nsis zip unzip
         postgresql openssl fonts-croscore python3)
# postgresql: the throwaway server (and psql) of the server tests and benchmark;
# openssl: the certificate of its TLS cluster; iproute2: the silent resolver's own
# network namespace; pgbouncer: the throwaway connection poolers in front of it.
# libqt6sql6-sqlite: the tests make their SQLite fixtures through Qt SQL.
# man-db, locales: the package test reads the manual pages with man, in a Russian
# locale that it makes with localedef.
# orca: the screen reader that e2e_orca takes a study run with (its speech logged,
# not played).
# qt6-base-private-dev: the view tests turn the toolkit's accessibility on, as a
# screen reader does, to hear what it is told.
tests=(libqt6sql6-sqlite googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool imagemagick
       clang-format git dpkg-dev file binutils desktop-file-utils appstream lintian man-db locales
       postgresql openssl iproute2 pgbouncer
       dbus at-spi2-core python3-pyatspi openbox wmctrl x11-utils orca
       libxcb1-dev libxcb-damage0-dev qt6-base-private-dev)

case "${1:-program}" in
    program) wanted=("${program[@]}") ;;
    test) wanted=("${program[@]}" "${tests[@]}") ;;
    fuzz) wanted=("${program[@]}" "${fuzz[@]}") ;;
    windows) wanted=("${program[@]}" "${windows[@]}") ;;
    *) echo "usage: $0 program|test|fuzz|windows" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    # Another apt or dpkg at work (an upgrade, a software centre) holds the package
    # lock: apt waits for it, saying so, for up to ten minutes instead of failing.
    apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
