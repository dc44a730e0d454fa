#!/usr/bin/env bash
# A throwaway connection pooler (pgbouncer) in front of a cluster of
# tools/pg-test-cluster.sh, for the server tests and the end-to-end check.
#   start STATE CLUSTER [SETTING=VALUE...]
#                starts pgbouncer in a new temporary directory, listening only on a
#                Unix socket in that directory and on 127.0.0.1 at a free port, in
#                transaction mode, server connections closed after 20 s idle, and
#                pgbouncer's default settings otherwise, each SETTING=VALUE
#                (default_pool_size=1, max_client_conn=1...) after them.
#                The database "normodoc" is the cluster's, over TCP; a role logs in
#                with its own password on the cluster, which pgbouncer looks up there
#                (auth_query) as the role normodoc_pooler, which may only call the
#                look-up function normodoc_pooler_lookup. Writes "dir=..." and
#                "port=..." into STATE. With NORMODOC_POOLER_SERVER_PORT set, the pooler
#                reaches the server at that port of 127.0.0.1 instead (a fault proxy's).
#                PG_TEST_POOLER_PORTS, blank-separated, are the ports to try in turn
#                instead of random ones. With PG_TEST_OPEN_FILES=N pgbouncer may open
#                N files (ulimit -n), for as many clients; else it keeps what it is
#                given (runuser's session, under root, gives 1024).
#   stop STATE   stops that pooler and removes its directory and STATE.
set -euo pipefail
command -v pgbouncer >/dev/null || { echo "pgbouncer not found (Debian package pgbouncer)" >&2; exit 1; }
[ $# -ge 2 ] || { echo "usage: $0 start STATE CLUSTER [SETTING=VALUE...] | stop STATE" >&2; exit 2; }
action=$1
state=$2

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop() {
    [ -f "$state" ] || return 0
    local dir pid
    dir=$(sed -n 's/^dir=//p' "$state")
    if [ -n "$dir" ] && [ -f "$dir/pgbouncer.pid" ]; then
        pid=$(cat "$dir/pgbouncer.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    [ -n "$dir" ] && rm -rf -- "$dir"
    rm -f -- "$state"
}

start() {
    local cluster=$1 cluster_dir cluster_port dir port pid started=""
    shift
    stop
    cluster_dir=$(sed -n 's/^dir=//p' "$cluster")
    cluster_port=$(sed -n 's/^port=//p' "$cluster")
    [ -n "$cluster_port" ] || { echo "no cluster in $cluster" >&2; exit 1; }
    if [ "$(id -u)" -eq 0 ]; then
        dir=$(mktemp -d /tmp/normodoc-pgb.XXXXXX)
    else
        dir=$(mktemp -d "${TMPDIR:-/tmp}/normodoc-pgb.XXXXXX")
    fi
    echo "dir=$dir" >"$state"
    PGHOST=$cluster_dir PGPORT=$cluster_port psql -X -q -v ON_ERROR_STOP=1 -U postgres -d normodoc <<'SQL'
DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'normodoc_pooler') THEN
        CREATE ROLE normodoc_pooler LOGIN PASSWORD 'pooler';
    END IF;
END $$;
CREATE OR REPLACE FUNCTION public.normodoc_pooler_lookup(name text, OUT usename name, OUT passwd text)
    RETURNS record LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog AS
    $f$ SELECT rolname, rolpassword FROM pg_authid WHERE rolname = name AND rolcanlogin $f$;
REVOKE ALL ON FUNCTION public.normodoc_pooler_lookup(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.normodoc_pooler_lookup(text) TO normodoc_pooler;
SQL
    echo '"normodoc_pooler" "pooler"' >"$dir/userlist.txt"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir" "$dir/userlist.txt"
    # Ports below Linux's default range of ephemeral ones (32768 on): a port that an
    # outgoing connection used lately is in TIME-WAIT there, which pgbouncer's bind
    # fails on.
    local ports=${PG_TEST_POOLER_PORTS:-}
    [ -n "$ports" ] || for _ in $(seq 20); do ports="$ports $((20000 + RANDOM % 12768))"; done
    for port in $ports; do
        {
            echo "[databases]"
            echo "normodoc = host=127.0.0.1 port=${NORMODOC_POOLER_SERVER_PORT:-$cluster_port} dbname=normodoc"
            echo "[pgbouncer]"
            echo "listen_addr = 127.0.0.1"
            echo "listen_port = $port"
            echo "unix_socket_dir = $dir"
            echo "pidfile = $dir/pgbouncer.pid"
            echo "logfile = $dir/pgbouncer.log"
            echo "pool_mode = transaction"
            # A test's role is a pool of its own: with the default of 600 s each kept
            # its server connection, and repeated runs used up the cluster's slots.
            echo "server_idle_timeout = 20"
            echo "auth_type = scram-sha-256"
            echo "auth_file = $dir/userlist.txt"
            echo "auth_user = normodoc_pooler"
            echo "auth_query = SELECT usename, passwd FROM public.normodoc_pooler_lookup(\$1)"
            for setting in "$@"; do echo "${setting%%=*} = ${setting#*=}"; done
        } >"$dir/pgbouncer.ini"
        if as_owner sh -c '[ -z "$1" ] || ulimit -n "$1"; exec pgbouncer -d -q "$2"' sh \
            "${PG_TEST_OPEN_FILES:-}" "$dir/pgbouncer.ini" 2>>"$dir/start.log"; then
            for _ in $(seq 50); do
                # pgbouncer that could not take the TCP port (another program's, even a
                # client connection's) runs on, on the socket alone: try the next port.
                grep -qF "cannot listen on 127.0.0.1:$port:" "$dir/pgbouncer.log" 2>/dev/null && break
                if PGPASSWORD=reader PGCONNECT_TIMEOUT=2 psql -X -q -h 127.0.0.1 -p "$port" \
                    -U normodoc_reader -d normodoc -c 'SELECT 1' >/dev/null 2>&1 &&
                    PGPASSWORD=reader psql -X -q -h "$dir" -p "$port" -U normodoc_reader \
                        -d normodoc -c 'SELECT 1' >/dev/null 2>&1; then
                    started=1
                    break
                fi
                sleep 0.1
            done
            [ -n "$started" ] && break
            if [ -f "$dir/pgbouncer.pid" ]; then
                pid=$(cat "$dir/pgbouncer.pid")
                kill "$pid" 2>/dev/null || true
                for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            fi
        fi
    done
    [ -n "$started" ] || { cat "$dir/start.log" "$dir/pgbouncer.log" >&2 2>/dev/null; exit 1; }
    echo "port=$port" >>"$state"
}

case "$action" in
    start) shift 2; [ $# -ge 1 ] || { echo "usage: $0 start STATE CLUSTER" >&2; exit 2; }; start "$@" ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop STATE" >&2; exit 2 ;;
esac
