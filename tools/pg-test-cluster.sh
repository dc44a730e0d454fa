#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests, the end-to-end check and the
# benchmark.
#   start STATE  makes a cluster in a new temporary directory, listening only on a
#                Unix socket in that directory and on 127.0.0.1 at a free port; the
#                database "normodoc" holds the shipped catalogue (tools/load-postgres.sh)
#                and the role normodoc_reader logs in with the password "reader",
#                normodoc_publisher (who may change the bank table) with "publisher".
#                Writes "dir=..." and "port=..." lines into STATE.
#   start STATE tls  the same, with TCP connections taken over TLS only (a key and a
#                certificate of its own, made in the cluster's directory).
#   start STATE standby  the plain cluster, and beside it a hot standby of it that
#                streams from it (pg_basebackup), in the same directory, at a port of
#                its own; writes "standby_port=..." too.
#   stop-standby STATE  stops that standby at once, as a host that goes down does.
#   start-standby STATE  starts it again at its port, and waits until it takes
#                connections, so that a test that stopped it leaves the pair as it was.
#   stop STATE   stops that cluster (and its standby) and removes its directory and STATE.
# The superuser "postgres" is trusted on the socket only; every other role needs its
# password. On the socket of the plain cluster the access rules (pg_hba.conf) let in
# only these three: they refuse the role normodoc_refused and have no line for any
# other. The server refuses to run as root, so under root it runs as "nobody".
# PG_TEST_SETTINGS, blank-separated SETTING=VALUE pairs (max_connections=1100...), are
# handed to the server (not to a standby) after the script's own settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
[ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found (Debian package postgresql)" >&2; exit 1; }

[ $# -eq 2 ] || { [ $# -eq 3 ] && { [ "$3" = tls ] || [ "$3" = standby ]; }; } ||
    { echo "usage: $0 start|stop STATE [tls|standby]" >&2; exit 2; }
state=$2
tls=""
standby=""
[ "${3:-}" = tls ] && tls=1
[ "${3:-}" = standby ] && standby=1

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop() {
    [ -f "$state" ] || return 0
    local dir
    dir=$(sed -n 's/^dir=//p' "$state")
    local data
    for data in "$dir/standby" "$dir/data"; do
        if [ -n "$dir" ] && [ -d "$data" ]; then
            as_owner "$bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
        fi
    done
    [ -n "$dir" ] && rm -rf -- "$dir"
    rm -f -- "$state"
}

start() {
    stop
    local dir port started=""
    # Under root in /tmp, where "nobody" can reach it whatever TMPDIR says.
    if [ "$(id -u)" -eq 0 ]; then
        dir=$(mktemp -d /tmp/normodoc-pg.XXXXXX)
    else
        dir=$(mktemp -d "${TMPDIR:-/tmp}/normodoc-pg.XXXXXX")
    fi
    echo "dir=$dir" >"$state"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust --no-instructions -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    local options=""
    if [ -n "$tls" ]; then
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
            -keyout "$dir/data/server.key" -out "$dir/data/server.crt" >"$dir/openssl.log" 2>&1 ||
            { cat "$dir/openssl.log" >&2; exit 1; }
        chmod 600 "$dir/data/server.key"
        [ "$(id -u)" -eq 0 ] && chown nobody "$dir/data/server.key" "$dir/data/server.crt"
        options="-c ssl=on -c ssl_cert_file=server.crt -c ssl_key_file=server.key"
        cat >"$dir/data/pg_hba.conf" <<'HBA'
local all postgres trust
local all all scram-sha-256
hostssl all all 127.0.0.1/32 scram-sha-256
hostnossl all all 127.0.0.1/32 reject
HBA
    else
        cat >"$dir/data/pg_hba.conf" <<'HBA'
local all postgres trust
local all normodoc_reader scram-sha-256
local all normodoc_publisher scram-sha-256
local all normodoc_refused reject
local replication postgres trust
host all all 127.0.0.1/32 scram-sha-256
HBA
    fi
    local setting
    for setting in ${PG_TEST_SETTINGS:-}; do options="$options -c $setting"; done
    for _ in $(seq 20); do
        port=$((20000 + RANDOM % 40000))
        if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 \
            -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off $options" start >/dev/null 2>&1; then
            started=1
            break
        fi
    done
    [ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
    echo "port=$port" >>"$state"
    export PGHOST=$dir PGPORT=$port PGUSER=postgres
    psql -X -q -v ON_ERROR_STOP=1 -d postgres -c 'CREATE DATABASE normodoc'
    "$root/tools/load-postgres.sh" normodoc
    psql -X -q -v ON_ERROR_STOP=1 -d normodoc -c "ALTER ROLE normodoc_reader PASSWORD 'reader'" \
        -c "ALTER ROLE normodoc_publisher PASSWORD 'publisher'"
    [ -z "$standby" ] || start_standby "$dir" "$port"
}

# A hot standby of the cluster at `dir` and `port`, streaming from it, at a free port.
start_standby() {
    local dir=$1 primary=$2 port started=""
    as_owner "$bin/pg_basebackup" -h "$dir" -p "$primary" -U postgres -D "$dir/standby" -R -c fast \
        -X stream >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
    chmod 700 "$dir/standby"
    for _ in $(seq 20); do
        port=$((20000 + RANDOM % 40000))
        [ "$port" = "$primary" ] && continue
        if as_owner "$bin/pg_ctl" -D "$dir/standby" -l "$dir/standby.log" -w -t 20 \
            -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c hot_standby=on" start >/dev/null 2>&1; then
            started=1
            break
        fi
    done
    [ -n "$started" ] || { cat "$dir/standby.log" >&2; exit 1; }
    echo "standby_port=$port" >>"$state"
}

start_standby_again() {
    local dir port
    dir=$(sed -n 's/^dir=//p' "$state")
    port=$(sed -n 's/^standby_port=//p' "$state")
    as_owner "$bin/pg_ctl" -D "$dir/standby" -l "$dir/standby.log" -w -t 20 \
        -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c hot_standby=on" start >/dev/null
    # After a stop at once it recovers first; it takes connections once it is consistent.
    for _ in $(seq 200); do
        [ "$(psql -X -At -h "$dir" -p "$port" -U postgres -d normodoc \
            -c 'SELECT pg_is_in_recovery()' 2>/dev/null)" = t ] && return 0
        sleep 0.1
    done
    echo "the standby did not take connections again" >&2
    cat "$dir/standby.log" >&2
    exit 1
}

stop_standby() {
    local dir
    dir=$(sed -n 's/^dir=//p' "$state")
    as_owner "$bin/pg_ctl" -D "$dir/standby" -m immediate -w stop >/dev/null
}

case "$1" in
    start) start ;;
    stop-standby) stop_standby ;;
    start-standby) start_standby_again ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop|stop-standby|start-standby STATE" >&2; exit 2 ;;
esac
