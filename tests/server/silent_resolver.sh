#!/usr/bin/env bash
# Runs the server tests' silent-resolver case with /etc/resolv.conf naming 127.0.0.2,
# where the test itself takes the questions and never answers, in a mount namespace
# of its own so that nothing outside it sees the change. Needs root and unshare(1);
# otherwise it is skipped (exit code 77).
# Usage: silent_resolver.sh SERVER_TESTS
set -euo pipefail
tests=$(realpath "$1")
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
    echo "silent resolver: needs root and unshare; skipped"
    exit 77
fi
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
echo "nameserver 127.0.0.2" >"$conf"
NORMODOC_SILENT_RESOLVER=127.0.0.2 unshare -m --propagation private sh -c \
    'mount --bind "$1" /etc/resolv.conf && exec "$2" --gtest_filter=ServerFaultResolver.*' \
    sh "$conf" "$tests"
