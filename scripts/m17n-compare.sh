#!/bin/bash
# Compares the final texts of Varnex's EWTS keyboard type and m17n's bo-ewts
# typing the same EWTS: the benchmark prose, then every word form of the EWTS
# oracle test (Debian's hunspell-bo dictionary, converted by jsewts), all in
# one text separated by spaces.
#   VARNEX_BENCH_BUILD  build directory (default build/native, native preset)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
scripts/ensure-oracle.sh
build=${VARNEX_BENCH_BUILD:-build/native}
if [ "$build" = build/native ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target varnex-m17n-compare ewts-oracle-check >/dev/null
  ctest --preset native -R '^ewts_oracle$' >/dev/null  # writes the oracle's word list
fi
echo "==== the benchmark prose ===="
"$build/bench/varnex-m17n-compare"
words=$(mktemp)
trap 'rm -f "$words"' EXIT
cut -f2 "$build/tests/ewts_oracle/oracle.tsv" | paste -sd' ' >"$words"
echo
echo "==== the oracle's $(wc -w <"$words") words ===="
"$build/bench/varnex-m17n-compare" "$words"
