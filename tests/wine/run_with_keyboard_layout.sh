#!/bin/bash
# Runs a Windows test program in a Wine test bed of its own whose X display
# has the given keyboard layout, for the tests of non-US keyboards:
#   run_with_keyboard_layout.sh LAYOUT ROOT PROGRAM [ARGS...]
# LAYOUT is an XKB layout (de, fr); ROOT the test bed's directory. Wine reads
# the display's layout when each process starts, so it is set before any
# Wine process of the bed runs. The program finds it in VARNEX_XKB_LAYOUT.
set -euo pipefail
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
layout=$1
root=$2
shift 2
export VARNEX_XKB_LAYOUT=$layout
exec "$scripts/testbed.sh" --root "$root" run bash -c \
  'setxkbmap -display "$DISPLAY" "$VARNEX_XKB_LAYOUT" && exec wine "$@"' wine-with-layout "$@"
