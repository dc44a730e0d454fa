#!/usr/bin/env bash
# tools/ensure-packages.sh under a busy package manager: while another process holds
# the dpkg frontend lock, the install step waits for it and goes on once it is free,
# instead of failing. The lock is let go when apt says that it waits.
#
# apt works in a sandbox of the test's own (APT_CONFIG: its own copy of the status
# file, so its own lock, lists and cache, and no sources), so the machine's package
# state is neither locked nor changed. The script sees one installed package as
# missing through a status file without it (DPKG_ADMINDIR), and apt then finds it
# installed. The lock is taken with fcntl, as apt and dpkg take it: flock(1) takes
# another kind of lock, which apt does not see. The machine's apt.conf.d is not read
# (Dir::Etc::Parts is an empty folder): its hooks after an update (appstreamcli
# refresh, PackageKit) work on the machine's own catalogue, outside the sandbox, and
# under load or beside another run of them took past the test's time.
# Needs root, as the script installs only as root; otherwise skipped (exit code 77).
# Usage: ensure_packages_lock.sh SOURCE_DIR
set -euo pipefail
src=$(realpath "$1")
if [ "$(id -u)" != 0 ]; then
    echo "ensure-packages lock: needs root; skipped"
    exit 77
fi
for tool in apt-get dpkg-query python3; do
    command -v "$tool" >/dev/null || { echo "ensure-packages lock: $tool is missing"; exit 1; }
done

work=$(mktemp -d)
holder=""
watchdog=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null; rm -rf "$work"' EXIT

# One of the packages that "program" wants, installed here.
package=sqlite3
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    { echo "ensure-packages lock: $package is not installed here"; exit 1; }

mkdir -p "$work/dpkg" "$work/seen" "$work/state/lists/partial" "$work/cache/archives/partial" \
    "$work/log" "$work/sources.d" "$work/parts"
cp /var/lib/dpkg/status "$work/dpkg/status"
awk -v RS= -v ORS='\n\n' -v p="$package" '$0 !~ "^Package: " p "\n"' /var/lib/dpkg/status \
    >"$work/seen/status"
cat >"$work/apt.conf" <<CONF
Dir::State "$work/state";
Dir::State::status "$work/dpkg/status";
Dir::Cache "$work/cache";
Dir::Log "$work/log";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/sources.d";
Dir::Etc::Parts "$work/parts";
CONF
lock=$work/dpkg/lock-frontend

# The other package manager: takes the lock, says so, and holds it until a line
# arrives on its release pipe.
mkfifo "$work/held" "$work/release"
python3 - "$lock" "$work/held" "$work/release" <<'PY' &
import fcntl
import sys

with open(sys.argv[1], "w") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    with open(sys.argv[2], "w") as held:
        held.write("held\n")
    with open(sys.argv[3]) as release:
        release.readline()
PY
holder=$!
read -r _ <"$work/held"

# Past 90 s (CTest stops the test at 120 s) the processes at work are shown with what
# each waits on, so that a hang can be told from the log.
(
    sleep 90 </dev/null >/dev/null 2>&1  # so that a sleep left behind holds no output
    echo "ensure-packages lock: still running after 90 s:"
    ps -eo pid,ppid,stat,wchan:24,etime,args | grep -E 'apt|dpkg|python3|ensure-packages' | grep -v grep
) &
watchdog=$!

# The script, its output read line by line; the lock goes when apt says it waits.
{
    APT_CONFIG=$work/apt.conf DPKG_ADMINDIR=$work/seen LC_ALL=C \
        "$src/tools/ensure-packages.sh" program </dev/null 2>&1 && echo "exit 0" || echo "exit $?"
} | while IFS= read -r line; do
    echo "  $line"
    if [[ $line == "Waiting for cache lock: Could not get lock $lock."* ]] && [ ! -e "$work/waited" ]; then
        touch "$work/waited"
        echo >"$work/release"
    fi
done | tee "$work/out"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=""
pkill -P "$watchdog" 2>/dev/null || true
kill "$watchdog" 2>/dev/null || true
watchdog=""

fail() { echo "ensure-packages lock FAILED: $*"; exit 1; }
grep -q "^  Installing: $package\$" "$work/out" || fail "the script did not find $package missing"
[ -e "$work/waited" ] || fail "the install step did not wait for the lock"
grep -qx '  exit 0' "$work/out" || fail "the script failed after the lock was free"
grep -q "^  $package is already the newest version" "$work/out" ||
    fail "apt did not go on to the install after the lock was free"
echo "ensure-packages lock: the install waited for the lock and then went on"
