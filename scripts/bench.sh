#!/bin/bash
# Runs the engine benchmarks (Google Benchmark) and the comparison with m17n's
# bo-ewts, built by the native preset. Extra arguments go to both programs,
# e.g. --benchmark_filter=Compose or --benchmark_min_time=2.
#   VARNEX_BENCH_BUILD  build directory (default build/native, native preset)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
build=${VARNEX_BENCH_BUILD:-build/native}
if [ "$build" = build/native ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target varnex-engine-bench varnex-m17n-bench
fi
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "==== engine ===="
"$build/bench/varnex-engine-bench" "$@"
echo
echo "==== Varnex against m17n bo-ewts ===="
"$build/bench/varnex-m17n-bench" "$@"
