#!/usr/bin/env bash
# tools/pg-test-pooler.sh against the two things that broke the load benchmark's
# pooler: a TCP port already taken, on which pgbouncer runs on, serving its Unix socket
# alone (the script must move on to the next port, not report the taken one), and the
# open-files limit that runuser's session sets anew (PG_TEST_OPEN_FILES must reach
# pgbouncer). Starts a cluster of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
listener=""
cleanup() {
    "$root/tools/pg-test-pooler.sh" stop "$work/pooler" || true
    "$root/tools/pg-test-cluster.sh" stop "$work/cluster" || true
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT
"$root/tools/pg-test-cluster.sh" start "$work/cluster" >/dev/null
# A port taken by a listener that never answers, and one free a moment ago.
python3 -c '
import socket, sys, time
taken = socket.socket(); taken.bind(("127.0.0.1", 0)); taken.listen()
free = socket.socket(); free.bind(("127.0.0.1", 0)); port = free.getsockname()[1]; free.close()
print(taken.getsockname()[1], port, flush=True)
time.sleep(600)' >"$work/ports" &
listener=$!
for _ in $(seq 50); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r taken free <"$work/ports"
PG_TEST_POOLER_PORTS="$taken $free" PG_TEST_OPEN_FILES=4321 \
    "$root/tools/pg-test-pooler.sh" start "$work/pooler" "$work/cluster" max_client_conn=4000
port=$(sed -n 's/^port=//p' "$work/pooler")
dir=$(sed -n 's/^dir=//p' "$work/pooler")
fail=0
[ "$port" = "$free" ] || { echo "pooler reported port $port, expected $free ($taken is taken)" >&2; fail=1; }
PGPASSWORD=reader PGCONNECT_TIMEOUT=3 psql -X -q -At -h 127.0.0.1 -p "$port" -U normodoc_reader \
    -d normodoc -c 'SELECT count(*) > 0 FROM AllDocument' | grep -qx t ||
    { echo "no catalogue over TCP at port $port" >&2; fail=1; }
files=$(awk '/^Max open files/ {print $4}' "/proc/$(cat "$dir/pgbouncer.pid")/limits")
[ "$files" = 4321 ] || { echo "pgbouncer may open $files files, expected 4321" >&2; fail=1; }
[ "$fail" = 0 ] && echo "pooler start: next port after a taken one, open files as asked"
exit "$fail"
