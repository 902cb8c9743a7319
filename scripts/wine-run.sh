#!/bin/bash
# Runs a Windows program under Wine in the project's private prefix; CMake uses
# it as the cross-compiling emulator, so CTest runs Windows tests through it.
# Outside a running test bed it starts one (scripts/testbed.sh) around the
# program, with the prefix in the build directory that holds the program.
#   VARNEX_WINE_ROOT  where the prefix and its HOME live (default: the wine/
#                     directory of the program's build tree, else build/wine)
#   VARNEX_WINEDEBUG  Wine's WINEDEBUG channels (default -all: quiet)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ -z "${VARNEX_TESTBED:-}" ]; then
  if [ -z "${VARNEX_WINE_ROOT:-}" ] && [ $# -gt 0 ] && [ -e "$1" ]; then
    dir=$(cd "$(dirname "$1")" && pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ -f "$dir/CMakeCache.txt" ] && export VARNEX_WINE_ROOT="$dir/wine"
  fi
  exec "$here/testbed.sh" run "$here/wine-run.sh" "$@"
fi
exec wine "$@"
