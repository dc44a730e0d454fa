#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs every test.
# Screenshots of the end-to-end run are left in build/test/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh test
cmake --preset test
cmake --build --preset test --parallel "$(nproc)"
ctest --preset test --parallel "$(nproc)"
