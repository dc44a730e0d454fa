#!/usr/bin/env bash
# Creates the document table on a PostgreSQL server and loads the shipped catalogue
# (data/documents.sql) into it, in one transaction.
# Usage: tools/load-postgres.sh [CONNECTION]
#   CONNECTION: a libpq URI or keyword string for a role that may create tables and
#   roles in the target database, e.g. postgresql://postgres@db.depot/normodoc;
#   without it psql's defaults (PGHOST, PGDATABASE, ...) apply.
set -euo pipefail
cd "$(dirname "$0")/.."
# documents.sql makes its table for the file engine in one line; the server table
# comes from the schema script instead, with its Position column numbering the
# INSERTs in file order.
[ "$(grep -c '^CREATE TABLE AllDocument (.*);$' data/documents.sql)" = 1 ] ||
    { echo "data/documents.sql: expected one one-line CREATE TABLE AllDocument" >&2; exit 1; }
{
    cat data/schema-postgresql.sql
    sed '/^CREATE TABLE AllDocument (/d' data/documents.sql
} | psql -X -q -1 -v ON_ERROR_STOP=1 ${1:+-d "$1"} -f -
