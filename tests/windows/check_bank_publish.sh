#!/bin/bash
# The bank checker under Wine publishing to the plain test cluster on the Linux side,
# as an instructor runs it on Windows, libpq.dll beside it loaded by name: a clean
# file's bytes (CRLF and all) in its row afterwards, and a set with an error leaving the
# table as it was. A table of its own, found by the search_path of a publishing role of
# its own.
# Usage: check_bank_publish.sh CLUSTER_STATE CHECKER EMULATOR...
set -u
state=$1 checker=$2
shift 2
emulator=("$@")
fail() { echo "check_bank_publish: $*"; exit 1; }
dir=$(sed -n 's/^dir=//p' "$state")
port=$(sed -n 's/^port=//p' "$state")
[ -n "$dir" ] && [ -n "$port" ] || fail "no test cluster in $state"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sql() { psql -X -q -At -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d normodoc -c "$1"; }

role=w_publish_$$
sql "CREATE SCHEMA $role; CREATE TABLE $role.normodoc_banks (name text PRIMARY KEY, body bytea NOT NULL);
     GRANT USAGE ON SCHEMA $role TO normodoc_publisher;
     GRANT SELECT, INSERT, UPDATE, DELETE ON $role.normodoc_banks TO normodoc_publisher;
     CREATE ROLE $role LOGIN PASSWORD 'publisher' IN ROLE normodoc_publisher;
     ALTER ROLE $role SET search_path = $role" >/dev/null || fail "could not make the table"
connection="host=127.0.0.1 port=$port dbname=normodoc user=$role password=publisher sslmode=disable"
rows() { sql "SELECT coalesce(string_agg(name || '=' || encode(body, 'hex'), ';' ORDER BY name), '') FROM $role.normodoc_banks"; }

mkdir "$work/Банки депо"
printf '$CATEGORY: Колесные пары\r\n\r\n::А::Вопрос?{=да ~нет}\r\n' >"$work/Банки депо/Колёса.gift"
shown=$("${emulator[@]}" "$checker" --publish "$connection" "$work/Банки депо/Колёса.gift" 2>&1)
status=$?
shown=${shown//$'\r'/}  # CRLF into a pipe, as on Windows
[ "$status" -eq 0 ] || fail "exit status $status: $shown"
grep -qxF "Опубликовано в базе данных «normodoc» на сервере «127.0.0.1, порт $port»: 1 файл, таблица «normodoc_banks»." \
    <<<"$shown" || fail "not told published: $shown"
want="Колёса.gift=$(od -An -v -tx1 "$work/Банки депо/Колёса.gift" | tr -d ' \n')"
[ "$(rows)" = "$want" ] || fail "the table holds $(rows) instead of $want"

printf '$CATEGORY: Колесные пары\r\n\r\nБ {~1 ~2}\r\n' >"$work/Банки депо/Плохой.gift"
shown=$("${emulator[@]}" "$checker" --publish "$connection" "$work/Банки депо/"*.gift 2>&1)
status=$?
shown=${shown//$'\r'/}
[ "$status" -eq 1 ] || fail "exit status $status with an error: $shown"
grep -qxF "Не опубликовано: в файлах есть ошибки, на сервере ничего не изменилось." <<<"$shown" ||
    fail "not told unpublished: $shown"
[ "$(rows)" = "$want" ] || fail "the set with an error changed the table: $(rows)"
echo "check_bank_publish: passed"
