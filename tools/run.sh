#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh program
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
exec build/default/bin/normodoc
