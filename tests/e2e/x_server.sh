#!/usr/bin/env bash
# The X server that the end-to-end scripts start (start_xvfb) keeps a client that is
# still in its set-up when the last running client leaves (x_server_check.py).
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
require_tools "X server" Xvfb xdotool python3
begin_work
start_xvfb 640x480 "$work/xvfb.log"
python3 "$(dirname "$0")/x_server_check.py" "${DISPLAY#:}"
