#!/bin/sh
# Makes the Russian locale of the depots' desktops, ru_RU.UTF-8, in OUT_DIR for
# LOCPATH, so that tests run in it whether or not the machine has it.
# Usage: make_ru_locale.sh OUT_DIR
set -eu
out=$1
[ -e "$out/ru_RU.UTF-8/LC_NUMERIC" ] && exit 0
mkdir -p "$out"
localedef -i ru_RU -f UTF-8 "$out/ru_RU.UTF-8"
# The locale really writes a decimal comma, which is what the bank tests rely on.
[ "$(LOCPATH=$out LC_ALL=ru_RU.UTF-8 locale decimal_point)" = "," ] ||
    { echo "ru_RU.UTF-8 made in $out has no decimal comma" >&2; exit 1; }
