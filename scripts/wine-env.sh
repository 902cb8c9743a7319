#!/bin/bash
# The Wine environment of the project's private prefix, one definition for
# the test bed (scripts/testbed.sh) and scripts/run.sh. Sourced, with the
# directory that holds the prefix (ROOT/prefix) and its HOME (ROOT/home):
#   . scripts/wine-env.sh ROOT
#   VARNEX_WINEDEBUG  Wine's WINEDEBUG channels (default -all, quiet);
#                     e.g. VARNEX_WINEDEBUG=err+all,warn+hook for logging
export VARNEX_WINE_ROOT="$1"
export WINEPREFIX="$1/prefix"
export HOME="$1/home"
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG="${VARNEX_WINEDEBUG:--all}"
mkdir -p "$HOME"
