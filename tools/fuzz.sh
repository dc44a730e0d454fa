#!/usr/bin/env bash
# Fuzzes the database reader for a fixed time (seconds, default 60), starting from the
# shipped DOCUMENT.MDB and the cases kept in tests/data/database/. New inputs collect in
# build/fuzz/corpus/database; a crash is written to build/fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
tools/ensure-packages.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"
corpus=build/fuzz/corpus/database
mkdir -p "$corpus"
cp build/fuzz/bin/DOCUMENT.MDB "$corpus/shipped-DOCUMENT.MDB"
cp tests/data/database/* "$corpus/" 2>/dev/null || true
cd build/fuzz
bin/database_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 corpus/database
