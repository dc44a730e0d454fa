#!/bin/bash
# The bank checker in a console window, as an instructor runs it from cmd.exe on a
# Russian Windows (console code page 866): the Russian names and messages read right
# on the screen, the console's code page is the same afterwards, the checker expands
# * itself (cmd.exe does not), and the exit status is 1 with errors, 0 without, 2
# without a file. (Its output into a pipe: tests/quiz/check_bank.sh.) Under Wine a
# program has a console on a terminal only: script(1) makes one, and console_screen
# reads the screen back.
# Usage: check_bank_console.sh CONSOLE_SCREEN CHECKER EMULATOR...
set -u
screen=$1 checker=$2
shift 2
emulator=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_bank_console: $*"; exit 1; }
for tool in script localedef; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done

# Wine takes the console's code page from the locale, and writes the locale into the
# prefix's registry: a prefix of this test's own.
mkdir "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >"$work/localedef.log" 2>&1 ||
    fail "localedef could not make ru_RU.UTF-8"
export LOCPATH=$work/locale LANG=ru_RU.UTF-8 NORMODOC_WINE_OWN_PREFIX=1
unset LC_ALL

mkdir "$work/Банки депо"
printf '$CATEGORY: Колесные пары\r\n\r\nА {~1 ~2}\r\n' >"$work/Банки депо/Колёса.gift"
printf '$CATEGORY: Автоматические тормоза\n\nВ {=1 ~2}\n' >"$work/Банки депо/Тормоза.gift"

# in_console ARGUMENT...: runs the checker in a console of its own, in $work, as
# typed there; its exit status in $status, the screen in $shown.
in_console() {
    rm -f "$work/screen"
    {
        printf 'cd %q || exit 100\nexec' "$work"
        printf ' %q' "${emulator[@]}" "$screen" "$work/screen" "$checker" "$@"
        printf '\n'
    } >"$work/run"
    script -qec "bash $(printf %q "$work/run")" /dev/null </dev/null >"$work/terminal.log" 2>&1
    status=$?
    [ -f "$work/screen" ] || fail "the screen was not read (status $status): $(cat -v "$work/terminal.log")"
    shown=$(cat "$work/screen")
}

in_console 'Банки депо\*.gift' 'Банки депо\*.txt'
[ "$status" -eq 1 ] || fail "exit status $status with errors: $shown"
expected='code page before: 866
code page after: 866
Банки депо\*.txt: Файл «Банки депо\*.txt» не найден.
Банки депо\Колёса.gift:3: нет правильного ответа: нужна строка «=» или вес больше нуля «~%50%»
Банки депо\Колёса.gift: файл с ошибками (1) программа пропустит целиком
«Автоматические тормоза»: 1 вопрос: мало для прогона (нужно 5 в режиме обучения, 4 в режиме тестирования)'
[ "$shown" = "$expected" ] || fail "the screen shows
$shown
instead of
$expected"

in_console 'Банки депо\Тормоза.gift'
[ "$status" -eq 0 ] || fail "exit status $status without errors: $shown"
grep -qxF '«Автоматические тормоза»: 1 вопрос: мало для прогона (нужно 5 в режиме обучения, 4 в режиме тестирования)' \
    <<<"$shown" || fail "no summary: $shown"

in_console
[ "$status" -eq 2 ] || fail "exit status $status without a file: $shown"
grep -qxF 'Использование: normodoc-check-bank ФАЙЛ...' <<<"$shown" || fail "no usage: $shown"
grep -qxF 'code page after: 866' <<<"$shown" || fail "the code page changed: $shown"
echo "check_bank_console: passed"
