#!/usr/bin/env bash
# Builds the Debian package with the package preset into a temporary directory, then
# checks what it holds and how it is described, reads its manual pages as man does,
# validates the desktop entry and the metainfo it carries, and runs lintian on it:
# errors and anything about the manual pages fail, the rest is reported.
# Usage: check_package.sh SOURCE_DIR LINTIAN_REPORT
set -euo pipefail
src=$(realpath "$1")
report=$2

for tool in cmake cpack dpkg-deb dpkg-shlibdeps file objdump desktop-file-validate appstreamcli lintian \
    man lexgrog localedef python3; do
    command -v "$tool" >/dev/null || { echo "package: $tool is missing"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "package FAILED: $*"; failures=$((failures + 1)); }

cmake -S "$src" -B "$work/build" --preset package >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; echo "package: configure failed"; exit 1; }
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -n 50 "$work/build.log"; echo "package: build failed"; exit 1; }
(cd "$work/build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "package: cpack failed"; exit 1; }

deb=$(find "$work/out" -maxdepth 1 -name 'normodoc_*.deb')
[ "$(basename "$deb")" = normodoc_1.0_amd64.deb ] || { echo "package: made '$deb'"; exit 1; }
echo "made $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The files: every one the installed program and the desktop need.
dpkg-deb -c "$deb" >"$work/contents"
paths=$(awk '{print $6}' "$work/contents" | sed 's|^\./|/|')
expected=(
    /usr/bin/normodoc
    /usr/bin/normodoc-check-bank
    /usr/lib/x86_64-linux-gnu/normodoc/libnormodoc_print.so
    /usr/share/normodoc/ALSN.hlp
    /usr/share/normodoc/DOCUMENT.MDB
    /usr/share/applications/ru.normodoc.Normodoc.desktop
    /usr/share/metainfo/ru.normodoc.Normodoc.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/ru.normodoc.Normodoc.svg
    /usr/share/man/man1/normodoc.1.gz
    /usr/share/man/ru/man1/normodoc.1.gz
    /usr/share/man/man1/normodoc-check-bank.1.gz
    /usr/share/man/ru/man1/normodoc-check-bank.1.gz
    /usr/share/doc/normodoc/copyright
    /usr/share/doc/normodoc/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/ru.normodoc.Normodoc.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$paths" || fail "no $path in the package"
done
# The sample bank is not regulations: it never lands in the data directory.
grep -q '\.gift$' <<<"$paths" && fail "a question bank file in the package"
# Everything belongs to root, and nothing lies outside /usr.
awk '$2 != "root/root" {print "  owned by " $2 ": " $6}' "$work/contents" | grep . && fail "files not owned by root"
grep -v '^/usr\(/\|$\)' <<<"$paths" | grep -vx '/' && fail "files outside /usr"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = normodoc ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = education ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
recommends=$(field Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
for dep in libqt6widgets6 libsqlite3-0 libqt6printsupport6 libc6 libgumbo1 qt6-translations-l10n \
    fonts-liberation hicolor-icon-theme; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done
# libpq serves only the server engine and is loaded by name, so the package only
# recommends it.
grep -qE "(^|, )libpq5( |,|$)" <<<"$depends" && fail "Depends has libpq5"

# The binary is stripped and finds its data directory from its own.
dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/normodoc" | grep -q ', stripped' || fail "the executable is not stripped"
# (a QStringLiteral, so in UTF-16)
LC_ALL=C grep -qaP '\.\x00\.\x00/\x00s\x00h\x00a\x00r\x00e\x00/\x00n\x00o\x00r\x00m\x00o\x00d\x00o\x00c\x00' \
    "$work/root/usr/bin/normodoc" || fail "no ../share/normodoc in the executable"
# Qt Print Support comes with the printing module alone, which the executable loads
# from its directory as seen from its own.
needed() { objdump -p "$1" | awk '$1 == "NEEDED" {print $2}'; }
module=$work/root/usr/lib/x86_64-linux-gnu/normodoc/libnormodoc_print.so
file -b "$module" | grep -q ', stripped' || fail "the printing module is not stripped"
grep -q '^libQt6PrintSupport' <<<"$(needed "$work/root/usr/bin/normodoc")" &&
    fail "the executable links Qt Print Support"
grep -q '^libQt6PrintSupport' <<<"$(needed "$module")" || fail "the module lacks Qt Print Support"
for elf in "$work/root/usr/bin/normodoc" "$module"; do
    grep -q '^libpq\.' <<<"$(needed "$elf")" && fail "${elf#"$work/root"} links libpq"
done
# The version recommended is at least the one libpq5's symbols file gives the newest
# function that the program resolves by name, as dpkg-shlibdeps would for a link.
symbols=$(dpkg-query --control-path libpq5 symbols) || { echo "package: no symbols file of libpq5"; exit 1; }
resolved=$(LC_ALL=C grep -aoE '\bPQ[A-Za-z]+\b' "$work/root/usr/bin/normodoc" | sort -u) || true
grep -qx PQconnectStartParams <<<"$resolved" || fail "the executable names no libpq function"
newest=0
for name in $resolved; do
    version=$(awk -v s="$name@Base" '$1 == s {print $2}' "$symbols")
    if [ -n "$version" ] && dpkg --compare-versions "$version" gt "$newest"; then newest=$version; fi
done
recommended=$(sed -nE 's/(^|.*, )libpq5 \(>= ([^)]+)\).*/\2/p' <<<"$recommends")
if [ -z "$recommended" ]; then
    fail "Recommends lacks libpq5 with a version"
elif ! dpkg --compare-versions "$recommended" ge "$newest"; then
    fail "Recommends libpq5 (>= $recommended), but the program resolves functions of $newest"
fi
LC_ALL=C grep -qaP '\.\x00\.\x00/\x00l\x00i\x00b\x00/\x00x\x008\x006\x00_\x006\x004\x00-\x00l\x00i\x00n\x00u\x00x\x00-\x00g\x00n\x00u\x00/\x00n\x00o\x00r\x00m\x00o\x00d\x00o\x00c\x00' \
    "$work/root/usr/bin/normodoc" || fail "no ../lib/x86_64-linux-gnu/normodoc in the executable"

# The manual pages, English and Russian, as man shows them: without a warning, every
# name filled in, the data directory named for the installed executable, and the one
# of the locale chosen (a Russian locale of the test's own, made with localedef).
man_text() { MANWIDTH=200 man --warnings -E UTF-8 -l "$1" 2>"$work/man.err" | tr -s ' \n' ' '; }
while IFS='|' read -r page whatis headings files <&3; do
    [ -f "$work/root$page" ] || continue
    text=$(man_text "$work/root$page") || fail "man -l $page failed: $(cat "$work/man.err")"
    [ -s "$work/man.err" ] && fail "man -l $page warns: $(cat "$work/man.err")"
    grep -q '@' <<<"$text" && fail "$page has a name left unfilled: $(grep -o '[^ ]*@[^ ]*' <<<"$text" | head -n3)"
    grep -qF "$files" <<<"$text" || fail "$page does not say '$files'"
    grep -qF '/usr/share/normodoc/DOCUMENT.MDB' <<<"$text" ||
        fail "$page does not name /usr/share/normodoc/DOCUMENT.MDB"
    for heading in $headings; do
        grep -qE "(^| )$heading " <<<"$text" || fail "$page has no section $heading"
    done
    [ "$(lexgrog "$work/root$page" | sed 's/^[^:]*: //')" = "\"normodoc - $whatis\"" ] ||
        fail "$page: whatis reads $(lexgrog "$work/root$page")"
done 3<<'PAGES'
/usr/share/man/man1/normodoc.1.gz|training and reference program for locomotive crews|NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES|/usr/share/normodoc for /usr/bin/normodoc.
/usr/share/man/ru/man1/normodoc.1.gz|учебно-справочная программа для локомотивных бригад|НАЗВАНИЕ СИНТАКСИС ОПИСАНИЕ ПАРАМЕТРЫ ОКРУЖЕНИЕ ФАЙЛЫ|/usr/share/normodoc для /usr/bin/normodoc.
PAGES
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.log" 2>&1 ||
    { cat "$work/localedef.log"; fail "localedef could not make ru_RU.UTF-8"; }
for case in ru_RU.UTF-8:/usr/share/man/ru/man1/normodoc.1.gz C.UTF-8:/usr/share/man/man1/normodoc.1.gz; do
    chosen=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$work/locale" LANG="${case%%:*}" \
        MANPATH="$work/root/usr/share/man" man -w normodoc 2>&1) || true
    [ "$chosen" = "$work/root${case#*:}" ] || fail "man normodoc in ${case%%:*} chose '$chosen'"
done

desktop-file-validate "$work/root/usr/share/applications/ru.normodoc.Normodoc.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ru.normodoc.Normodoc.metainfo.xml" ||
    fail "appstreamcli validate"
# In every language of the metainfo, the line on the questions gives both lengths of
# a run: five questions in study mode, four in test mode.
python3 - "$work/root/usr/share/metainfo/ru.normodoc.Normodoc.metainfo.xml" <<'METAINFO' ||
import sys
import xml.etree.ElementTree as ET
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
runs = {"": ("five", "study", "four", "test"), "ru": ("пять", "изучения", "четыре", "проверки")}
items = ET.parse(sys.argv[1]).getroot().findall("description/ul/li")
bad = ["%s: no run lengths to check" % lang for lang in {li.get(LANG, "") for li in items}
       if lang not in runs]
for lang, words in runs.items():
    line = [li.text for li in items if li.get(LANG, "") == lang and li.text.startswith("39 ")]
    if len(line) != 1 or any(w not in line[0] for w in words):
        bad.append("%s: %s" % (lang or "en", line))
if bad:
    print("metainfo: the lengths of a run are not given in " + "; ".join(bad))
sys.exit(1 if bad else 0)
METAINFO
    fail "the metainfo's run lengths"

# lintian as root would warn about that alone; its verdict is kept beside the test.
lintian --display-info --pedantic --allow-root "$deb" >"$report" 2>&1 || true
echo "lintian ($report):"
sed 's/^/  /' "$report"
grep -q '^E: ' "$report" && fail "lintian reports errors"
grep -F '[usr/share/man/' "$report" && fail "lintian reports on the manual pages"

[ "$failures" -eq 0 ] || exit 1
echo "package: all checks passed"
