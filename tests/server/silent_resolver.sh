#!/usr/bin/env bash
# Runs the server tests' silent-resolver case with /etc/resolv.conf naming 127.0.0.2,
# where the test itself takes the questions and never answers. It runs in a network
# namespace of its own (only its loopback, up), so that port 53 there is its own
# whatever else the machine runs, another copy of this test included, and in a mount
# namespace of its own, so that nothing outside it sees the change. The case needs
# no server. Needs root, unshare(1) and ip(8); otherwise it is skipped (exit code 77).
# Usage: silent_resolver.sh SERVER_TESTS
set -euo pipefail
tests=$(realpath "$1")
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
    echo "silent resolver: needs root, unshare and ip; skipped"
    exit 77
fi
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
# The C library's resolver gives up on its own after timeout x attempts, by default
# 5 s x 2, as long as the log-in deadline: set longer, so that the deadline is what
# ends the wait.
printf 'nameserver 127.0.0.2\noptions timeout:30 attempts:1\n' >"$conf"
NORMODOC_SILENT_RESOLVER=127.0.0.2 unshare -n -m --propagation private sh -c \
    'ip link set lo up && mount --bind "$1" /etc/resolv.conf && exec "$2" --gtest_filter=ServerFaultResolver.*' \
    sh "$conf" "$tests"
