#!/bin/bash
# Hook overhead under Wine: message throughput with no hook, a pass-through
# hook and Varnex's hook, alternating in one run, the keys of each keyboard
# type's prose, and key-press latency. Ends with one line per figure, for
# scripts: "ratio ordinary: R", "ratio keys jola: R", "ratio keys acip: R",
# "ratio keys ewts: R", "latency ratio: R".
#   scripts/bench-hook.sh [ROUNDS]      (default 5)
#   VARNEX_BENCH_BUILD  Windows build directory (default build/windows-x64)
# Runs in a test bed of its own (prefix and Xvfb display under the build
# directory), so no other hook of this machine takes part.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
build=${VARNEX_BENCH_BUILD:-build/windows-x64}
if [ "$build" = build/windows-x64 ]; then
  cmake --preset windows-x64 >/dev/null
  cmake --build --preset windows-x64 --target varnex-hook-overhead >/dev/null
fi
exe=$build/bin/varnex-hook-overhead.exe
[ -f "$exe" ] || { echo "no $exe: build it first" >&2; exit 1; }
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "$(wine --version 2>/dev/null)"
case $build in
  /*) root=$build/bench-wine ;;
  *) root=$(pwd)/$build/bench-wine ;;
esac
VARNEX_WINE_ROOT=$root scripts/wine-run.sh "$exe" "$@"
