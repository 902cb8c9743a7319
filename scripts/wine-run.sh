#!/bin/bash
# Runs a Windows program under Wine in the project's private prefix; CMake uses
# it as the cross-compiling emulator, so CTest runs Windows tests through it.
#   VARNEX_WINE_ROOT  where the prefix and its HOME live (default build/wine)
#   VARNEX_WINEDEBUG  Wine's WINEDEBUG channels (default -all: quiet)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
: "${VARNEX_WINE_ROOT:=$root/build/wine}"
export WINEPREFIX="$VARNEX_WINE_ROOT/prefix"
export HOME="$VARNEX_WINE_ROOT/home"
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG="${VARNEX_WINEDEBUG:--all}"
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # One prefix for all tests: the first caller creates it, the others wait.
  exec 9>"$VARNEX_WINE_ROOT/.init.lock"
  flock 9
  [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
  flock -u 9
fi
exec wine "$@"
