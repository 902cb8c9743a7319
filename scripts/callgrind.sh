#!/bin/bash
# Prints the instructions per call of the engine's hot paths, counted by
# valgrind's callgrind: repeatable on a busy machine, unlike times.
#   scripts/callgrind.sh [SCENARIO...]     (default: all)
#   VARNEX_BENCH_BUILD  build directory (default build/native, native preset)
#   VARNEX_CALLS        calls per measurement (default 20000)
# Each scenario runs twice, with CALLS and 2*CALLS calls; the difference of
# the two counts divided by CALLS is the cost of one call, without start-up.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
build=${VARNEX_BENCH_BUILD:-build/native}
calls=${VARNEX_CALLS:-20000}
if [ "$build" = build/native ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native --target varnex-callgrind-driver >/dev/null
fi
driver=$build/bench/varnex-callgrind-driver
[ -x "$driver" ] || { echo "no $driver: build it first" >&2; exit 1; }

scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
  scenarios=(non-key english-letter translated-jola translated-acip translated-ewts
             keystroke-jola keystroke-acip keystroke-ewts compose-jola compose-acip compose-ewts
             m17n-ewts)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # scenario calls -> instructions inside varnex_measured_calls
  valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    --toggle-collect=varnex_measured_calls "$driver" "$1" "$2" >"$work/log" 2>&1 || return 1
  awk '/^totals:/ { print $2; found = 1 } END { exit !found }' "$work/out"
}

echo "Instructions per call (callgrind, $calls vs $((2 * calls)) calls, $(nproc) CPUs," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'))"
printf '%-16s %12s\n' scenario instr/call
for s in "${scenarios[@]}"; do
  if ! one=$(count "$s" "$calls") || ! two=$(count "$s" $((2 * calls))); then
    printf '%-16s %12s  (%s)\n' "$s" - "$(tail -1 "$work/log")"
    continue
  fi
  awk -v s="$s" -v a="$one" -v b="$two" -v n="$calls" \
    'BEGIN { printf "%-16s %12.1f\n", s, (b - a) / n }'
done
