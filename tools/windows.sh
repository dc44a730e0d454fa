#!/usr/bin/env bash
# Builds the Windows packages in one command: brings up the Windows toolchain
# (tools/windows-toolchain.sh: the Debian packages it needs, then Qt, SQLite, libpq and
# the rest cross-built into a cache outside the checkout, once), then runs the windows
# workflow: configure, build, the tests under Wine, and the installer and portable ZIP
# in build/windows/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
# The libraries of this toolchain, wherever NORMODOC_WINDOWS_CACHE put them.
NORMODOC_WINDOWS_ROOT=$(tools/windows-toolchain.sh)
export NORMODOC_WINDOWS_ROOT
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset windows
ls -l build/windows/packages/*.exe build/windows/packages/*.zip
