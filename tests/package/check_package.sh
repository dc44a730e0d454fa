#!/usr/bin/env bash
# Builds the Debian package with the package preset into a temporary directory, then
# checks what it holds and how it is described, validates the desktop entry and the
# metainfo it carries, and runs lintian on it: errors fail, the rest is reported.
# Usage: check_package.sh SOURCE_DIR LINTIAN_REPORT
set -euo pipefail
src=$(realpath "$1")
report=$2

for tool in cmake cpack dpkg-deb dpkg-shlibdeps file objdump desktop-file-validate appstreamcli lintian; do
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
    /usr/lib/x86_64-linux-gnu/normodoc/libnormodoc_print.so
    /usr/share/normodoc/ALSN.hlp
    /usr/share/normodoc/DOCUMENT.MDB
    /usr/share/applications/ru.normodoc.Normodoc.desktop
    /usr/share/metainfo/ru.normodoc.Normodoc.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/ru.normodoc.Normodoc.svg
    /usr/share/man/man1/normodoc.1.gz
    /usr/share/doc/normodoc/copyright
    /usr/share/doc/normodoc/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/ru.normodoc.Normodoc.png")
done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$paths" || fail "no $path in the package"
done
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
echo "Depends: $depends"
for dep in libqt6widgets6 libsqlite3-0 libqt6printsupport6 libpq5 libc6 qt6-translations-l10n \
    fonts-liberation hicolor-icon-theme; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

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
LC_ALL=C grep -qaP '\.\x00\.\x00/\x00l\x00i\x00b\x00/\x00x\x008\x006\x00_\x006\x004\x00-\x00l\x00i\x00n\x00u\x00x\x00-\x00g\x00n\x00u\x00/\x00n\x00o\x00r\x00m\x00o\x00d\x00o\x00c\x00' \
    "$work/root/usr/bin/normodoc" || fail "no ../lib/x86_64-linux-gnu/normodoc in the executable"
zcat "$work/root/usr/share/man/man1/normodoc.1.gz" | grep -q '/usr/share/normodoc/DOCUMENT.MDB' ||
    fail "the manual page does not name /usr/share/normodoc/DOCUMENT.MDB"

desktop-file-validate "$work/root/usr/share/applications/ru.normodoc.Normodoc.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ru.normodoc.Normodoc.metainfo.xml" ||
    fail "appstreamcli validate"

# lintian as root would warn about that alone; its verdict is kept beside the test.
lintian --display-info --pedantic --allow-root "$deb" >"$report" 2>&1 || true
echo "lintian ($report):"
sed 's/^/  /' "$report"
grep -q '^E: ' "$report" && fail "lintian reports errors"

[ "$failures" -eq 0 ] || exit 1
echo "package: all checks passed"
