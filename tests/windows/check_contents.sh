#!/usr/bin/env bash
# Installs the Windows build into a temporary folder, as both packages hold it, and
# checks what is there: the files the program needs and no others, every library that
# a shipped file imports either shipped or one Windows provides, every shipped library
# used, the executable a GUI program with its icon, and the texts CRLF for Notepad.
# Usage: check_contents.sh BUILD_DIR
set -euo pipefail
build=$1
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "contents: $objdump is missing"; exit 1; }
# Windows' own libraries: those Wine provides in its place, and the API sets
# (api-ms-win-*, ext-ms-win-*), which Windows maps onto its libraries.
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
[ -d "$wine_dlls" ] || { echo "contents: Wine's libraries are missing ($wine_dlls)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/root" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
cd "$work/root"

failed=0
fail() { echo "contents FAILED: $*"; failed=1; }

# The folder: the program and its data files, the bank checker, the printing module, Qt's four
# libraries, its windows platform plugin and Russian texts, the MinGW runtime,
# SQLite, libpq with OpenSSL, the readme and the licences.
expected="ALSN.hlp
DOCUMENT.MDB
LICENSE.txt
Qt6Core.dll
Qt6Gui.dll
Qt6PrintSupport.dll
Qt6Widgets.dll
README.txt
libcrypto-3-x64.dll
libgcc_s_seh-1.dll
libnormodoc_print.dll
libpq.dll
libsqlite3-0.dll
libssl-3-x64.dll
libstdc++-6.dll
libwinpthread-1.dll
licenses/Apache-2.0.txt
licenses/GCC-runtime.txt
licenses/GPL-3.txt
licenses/Gumbo.txt
licenses/LGPL-3.txt
licenses/MinGW-w64.txt
licenses/OpenSSL.txt
licenses/PostgreSQL.txt
licenses/Qt-translations.txt
licenses/Qt.txt
licenses/SQLite.txt
normodoc-check-bank.exe
normodoc.exe
platforms/qwindows.dll
translations/qtbase_ru.qm"
actual=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "the folder holds other files than expected:
$(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]')"

# Imports: what each shipped file links, by name, case-insensitive as on Windows.
imports() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }
headers=$("$objdump" -p normodoc.exe)
shipped=$(find . -name '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | sort)
used=""
while IFS= read -r file; do
    for dll in $(imports "$file"); do
        used+="$dll"$'\n'
        grep -qx "$dll" <<<"$shipped" && continue
        [[ $dll == api-ms-win-* || $dll == ext-ms-win-* ]] && continue
        [ -e "$wine_dlls/$dll" ] || fail "$file imports $dll, which is neither shipped nor part of Windows"
    done
done < <(find . -name '*.exe' -o -name '*.dll')
# Loaded by name, not imported: the platform plugin (by Qt), the printing module (by
# the help viewer on the first print) and libpq (for a server).
for dll in $shipped; do
    case $dll in qwindows.dll | libnormodoc_print.dll | libpq.dll) continue ;; esac
    grep -qx "$dll" <<<"$used" || fail "$dll is shipped but nothing imports it"
done
# Qt Print Support only for the printing module: the program starts without it.
! grep -qx qt6printsupport.dll <<<"$(imports normodoc.exe)" || fail "normodoc.exe links Qt Print Support"
grep -qx qt6printsupport.dll <<<"$(imports libnormodoc_print.dll)" ||
    fail "the printing module does not link Qt Print Support"

# A GUI program (no console window) with an icon for its shortcut.
# (Resource type 14 is an icon group; the type table is the first level.)
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || fail "normodoc.exe is not a GUI program"
grep -qE '^[0-9a-f]{3}   Entry: ID: 0x00000e,' <<<"$headers" || fail "normodoc.exe has no icon"

# The texts: UTF-8 with a byte order mark, CRLF line ends and no bare LF.
for text in README.txt LICENSE.txt licenses/*.txt; do
    [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || [[ $text == licenses/* ]] ||
        fail "$text has no byte order mark"
    [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] || fail "$text has lines without CRLF"
done
grep -q 'Нормодок' README.txt || fail "README.txt does not name the program"

[ "$failed" = 0 ] && echo "contents passed: $(wc -l <<<"$actual") files"
exit "$failed"
