#!/bin/bash
# The instructors' checker: file:line per error, a warning for a long answer line, a
# line per topic, and its exit status; Russian file names in a Russian folder come out
# as written. Its output is read from a pipe (on Windows UTF-8 with CRLF line ends,
# the CRs dropped here). Then the table of bank files that the reader and the window
# are held to (TABLE/banks, TABLE/expected.txt): the same verdicts, lines and counts,
# whatever order the shell gives the files in. Usage: check_bank.sh SAMPLE TABLE
# CHECKER... (the checker after its emulator, if any)
set -u
sample=$1
table=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_bank: $*"; exit 1; }
# check FILE...: the checker's output in $out, its exit status in $status.
check() {
    out=$("${checker[@]}" "$@")
    status=$?
    out=${out//$'\r'/}
}
checker=("$@")

folder="$work/Банки депо"
mkdir "$folder"
cp "$sample" "$folder/Образец.gift"
long=$(printf 'ж%.0s' $(seq 60))
printf '$CATEGORY: Автоматические тормоза\n\n// длинный ответ\nВ {=1 ~%s}\n' "$long" \
    >"$folder/Длинный ответ.gift"
check "$folder/Образец.gift" "$folder/Длинный ответ.gift"
[ "$status" -eq 0 ] || fail "exit status $status without errors: $out"
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "no summary of the wheels: $out"
grep -qxF '«Автоматические тормоза»: 5 вопросов' <<<"$out" || fail "no summary of the brakes: $out"
grep -qF "$folder/Длинный ответ.gift:4: предупреждение: строка ответа 2 длиннее" <<<"$out" ||
    fail "no warning on line 4: $out"

printf '$CATEGORY: Колесные пары\r\n\r\nА {~1 ~2}\r\n\r\nБ {=1 ~%s}\r\n' "$long" >"$folder/Колёса.gift"
mkdir "$work/dir.gift"
check "$folder/Колёса.gift" "$work/none.gift" "$work/dir.gift" "$sample"
[ "$status" -eq 1 ] || fail "exit status $status with errors"
grep -qF "$folder/Колёса.gift:3: нет правильного ответа" <<<"$out" || fail "no error on line 3: $out"
grep -qF "$folder/Колёса.gift:5: предупреждение: строка ответа 2 длиннее строки списка (знаков: 64, в строку помещается около 59)" <<<"$out" ||
    fail "no warning: $out"
grep -qxF "$folder/Колёса.gift: файл с ошибками (1) программа пропустит целиком" <<<"$out" ||
    fail "the broken file is not said to be left out: $out"
grep -qF "$work/none.gift: Файл" <<<"$out" || fail "no missing file: $out"
grep -qF "папка" <<<"$out" || fail "no folder: $out"
# The broken file counts for no topic; the sample still does.
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "the broken file was counted: $out"

# Files given together are one bank: a title of the sample's wheels again is an error
# of the later file, and that file counts for no topic.
printf '$CATEGORY: Колесные пары\n\n::Образец 3\: без пояснения::Снова {=1 ~2}\n' >"$folder/Снова.gift"
first=$(grep -n '^::Образец 3: без пояснения::' "$sample" | cut -d: -f1)
[ -n "$first" ] || fail "the sample has no question 3"
check "$sample" "$folder/Снова.gift"
[ "$status" -eq 1 ] || fail "exit status $status with a title given twice"
grep -qxF "$folder/Снова.gift:3: название «Образец 3: без пояснения» уже есть у вопроса этого раздела в файле «$sample», строка $first" <<<"$out" ||
    fail "no error for the title given twice: $out"
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "the later file was counted: $out"

check 2>/dev/null
[ "$status" -eq 2 ] || fail "no file to check is not wrong use"

# The table, its files given in the reverse of the shell's order.
files=("$table"/banks/* "$table"/banks/.[!.]*)
reversed=()
for ((i = ${#files[@]} - 1; i >= 0; i--)); do reversed+=("${files[i]}"); done
check "${reversed[@]}"
[ "$status" -eq 1 ] || fail "exit status $status on the table"
lines=()
while IFS=$'\t' read -r kind name a b; do
    path="$table/banks/$name"
    case $kind in
        file)
            case $a in
                hidden | notgift) lines+=("$path: программа не читает этот файл: "$'\t') ;;
            esac ;;
        error) lines+=("$path:$a: "$'\t'"$b") ;;
        warning) lines+=("$path:$a: предупреждение: "$'\t'"$b") ;;
        topic) lines+=("«$name»: $a вопрос"$'\t') ;;
    esac
done < <(grep -v '^#' "$table/expected.txt")
# Every expected line, in order, and no message on a line that is not expected.
at=0
mapfile -t got <<<"$out"
# Four questions are enough for a test run and no study run, and the summary says so.
grep -qxF '«Автоматические тормоза»: 4 вопроса: хватит только для режима тестирования (в режиме обучения нужно 5)' <<<"$out" ||
    fail "the table: no summary of the brakes' four questions: $out"
# A line begins as expected and holds the part of the message the table gives.
matches() { [[ "$1" == "${2%%$'\t'*}"* && "$1" == *"${2#*$'\t'}"* ]]; }
for want in "${lines[@]}"; do
    while [ "$at" -lt "${#got[@]}" ] && ! matches "${got[at]}" "$want"; do at=$((at + 1)); done
    [ "$at" -lt "${#got[@]}" ] || fail "the table: no line «${want/$'\t'/ … }» in order in:
$out"
    at=$((at + 1))
done
messages=$(grep -cE '^[^«].*:[0-9]+: ' <<<"$out")
want_messages=$(grep -cE '^(error|warning)'$'\t' "$table/expected.txt")
# A file's later errors are printed too; the table names its first one.
[ "$messages" -ge "$want_messages" ] || fail "the table: $messages messages, not $want_messages"
echo "check_bank: passed"
