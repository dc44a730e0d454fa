#!/bin/bash
# The instructors' checker: file:line per error, a warning for a long answer line, a
# line per topic, and its exit status. Usage: check_bank.sh CHECKER SAMPLE
set -u
checker=$1 sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_bank: $*"; exit 1; }

out=$("$checker" "$sample") || fail "the sample bank has errors: $out"
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "no summary of the wheels: $out"
grep -qF '«Автоматические тормоза»: 4 вопроса' <<<"$out" || fail "no summary of the brakes: $out"

long=$(printf 'ж%.0s' $(seq 60))
printf '$CATEGORY: Колесные пары\r\nА {~1 ~2}\r\n\r\nБ {=1 ~%s}\r\n' "$long" >"$work/bad.gift"
mkdir "$work/dir.gift"
out=$("$checker" "$work/bad.gift" "$work/none.gift" "$work/dir.gift" "$sample")
[ $? -eq 1 ] || fail "exit status $? with errors"
grep -qF "$work/bad.gift:2: нет правильного ответа" <<<"$out" || fail "no error on line 2: $out"
grep -qF "$work/bad.gift:4: предупреждение: строка ответа 2 длиннее строки списка (знаков: 64, в строку помещается около 59)" <<<"$out" ||
    fail "no warning: $out"
grep -qF "$work/none.gift: Файл" <<<"$out" || fail "no missing file: $out"
grep -qF "папка" <<<"$out" || fail "no folder: $out"
# The broken file counts for no topic; the sample still does.
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "the broken file was counted: $out"

# Files given together are one bank: a title of the sample's wheels again is an error
# of the later file, and that file counts for no topic.
printf '$CATEGORY: Колесные пары\n\n::Образец 3\: без пояснения::Снова {=1 ~2}\n' >"$work/again.gift"
first=$(grep -n '^::Образец 3: без пояснения::' "$sample" | cut -d: -f1)
[ -n "$first" ] || fail "the sample has no question 3"
out=$("$checker" "$sample" "$work/again.gift")
[ $? -eq 1 ] || fail "exit status $? with a title given twice"
grep -qxF "$work/again.gift:3: название «Образец 3: без пояснения» уже есть у вопроса этого раздела в файле «$sample», строка $first" <<<"$out" ||
    fail "no error for the title given twice: $out"
grep -qxF '«Колесные пары»: 5 вопросов' <<<"$out" || fail "the later file was counted: $out"

"$checker" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no file to check is not wrong use"
echo "check_bank: passed"
