#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs every test;
# then builds and runs them all again under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "sanitize", build/sanitize), where the random
# event test runs a million events. Screenshots of the end-to-end run are left in
# build/test/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh test
jobs=$(nproc)
for preset in test sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" --parallel "$jobs"
    ctest --preset "$preset" --parallel "$jobs"
done
