#!/usr/bin/env bash
# Fuzzes one of the three file readers, or the plain text of HTML texts, for a fixed time.
# Usage: tools/fuzz.sh [database|help|bank|html] [SECONDS]   (default: database 60)
# The database reader starts from the shipped DOCUMENT.MDB and the cases kept in
# tests/data/database/, the help file reader from the shipped ALSN.hlp, the question
# bank reader from the sample bank, the HTML text from nothing. New inputs
# collect in build/fuzz/corpus/READER; a crash is written to build/fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
reader="${1:-database}"
seconds="${2:-60}"
case "$reader" in
    database) fuzzer=database_fuzzer ;;
    help) fuzzer=help_file_fuzzer ;;
    bank) fuzzer=gift_bank_fuzzer ;;
    html) fuzzer=html_text_fuzzer ;;
    *) echo "usage: $0 [database|help|bank|html] [SECONDS]" >&2; exit 2 ;;
esac
tools/ensure-packages.sh fuzz
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"
corpus=build/fuzz/corpus/$reader
mkdir -p "$corpus"
if [ "$reader" = database ]; then
    cp build/fuzz/bin/DOCUMENT.MDB "$corpus/shipped-DOCUMENT.MDB"
    cp tests/data/database/* "$corpus/" 2>/dev/null || true
elif [ "$reader" = help ]; then
    cp build/fuzz/bin/ALSN.hlp "$corpus/shipped-ALSN.hlp"
elif [ "$reader" = bank ]; then
    cp data/banks-sample/sample.gift "$corpus/sample.gift"
fi
cd build/fuzz
"bin/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 "corpus/$reader"
