#!/usr/bin/env bash
# Copies the table AllDocument of an existing DOCUMENT.MDB (an SQLite file, read
# read-only) into a new server table made by data/schema-postgresql.sql, keeping
# the file's record order: each row's rowid becomes its Position.
# Usage: tools/copy-mdb-to-postgres.sh FILE [CONNECTION]
#   CONNECTION as for tools/load-postgres.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 FILE [CONNECTION]" >&2; exit 2; }
mdb=$(realpath -- "$1")
[ -f "$mdb" ] || { echo "$1: not a regular file" >&2; exit 1; }
sql=$(mktemp)
csv=$(mktemp)
trap 'rm -f "$sql" "$csv"' EXIT
{
    cat data/schema-postgresql.sql
    # Dates written as 26.04.1993 are read as well as ISO ones.
    echo "SET DateStyle = 'ISO, DMY';"
    echo "\\copy AllDocument (Position, Number, Name, MiniText, Boss, Date) FROM pstdin WITH (FORMAT csv)"
    # Later INSERTs without a Position go after the copied rows.
    echo "SELECT setval(pg_get_serial_sequence('alldocument', 'position'),"
    echo "              (SELECT max(Position) FROM AllDocument)) \\gset"
} >"$sql"
# The whole table is read before the server is touched, so a file that cannot be
# read leaves the server as it was. CSV keeps NULL (an empty field) apart from an
# empty text ("").
sqlite3 -readonly -bail -csv "$mdb" \
    'SELECT rowid, Number, Name, MiniText, Boss, Date FROM AllDocument ORDER BY rowid' >"$csv"
psql -X -q -1 -v ON_ERROR_STOP=1 ${2:+-d "$2"} -f "$sql" <"$csv"
