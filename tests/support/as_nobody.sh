#!/bin/sh
# Runs a GoogleTest program as the user nobody, as a user who is not root meets the
# rights of files and folders (root reads any file, so the suite's own run, as root,
# skips those cases). Exits 77 (the test's SKIP_RETURN_CODE), saying why, where that
# cannot be done: not run as root (the suite's own run is then such a user's), no
# setpriv or no user nobody, or the program out of nobody's reach. Fails when a test
# was skipped all the same, as the cases would then go unseen again.
# Usage: as_nobody.sh PROGRAM [ARGUMENT...]
set -eu
program=$1
skip() { echo "skipped: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "not run as root: the suite's own run already reads as user $(id -un)"
command -v setpriv >/dev/null || skip "no setpriv (util-linux) to drop to another user"
uid=$(id -u nobody 2>/dev/null) || skip "no user nobody on this machine"
gid=$(id -g nobody)
as_nobody() { setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"; }
as_nobody test -x "$program" ||
    skip "the user nobody cannot run $program (a folder on its path is closed to others)"

# A home, temporary and runtime folder of nobody's own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chown "$uid:$gid" "$work"
chmod 700 "$work"
status=0
as_nobody env HOME="$work" TMPDIR="$work" XDG_RUNTIME_DIR="$work" "$@" >"$work/out.txt" 2>&1 ||
    status=$?
cat "$work/out.txt"
[ "$status" -eq 0 ] || exit "$status"
if grep -q '^\[  SKIPPED \]' "$work/out.txt"; then
    echo "as_nobody.sh: a test was skipped even though it ran as nobody"
    exit 1
fi
grep -q '^\[  PASSED  \] [1-9]' "$work/out.txt" || { echo "as_nobody.sh: no test ran"; exit 1; }
