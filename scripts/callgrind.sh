#!/bin/bash
# Prints the instructions per call of the engine's hot paths, counted by
# valgrind's callgrind: repeatable on a busy machine, unlike times.
#   scripts/callgrind.sh [--engine] [--minsize | --both] [SCENARIO...]  (default: all)
#     (no option)  the native preset (RelWithDebInfo, -O2)
#     --minsize    the native-minsize preset (MinSizeRel, -Os): the optimisation
#                  that Varnex.dll is built with, which inlines less
#     --both       both builds side by side, and -Os / -O2
#     --engine     the translator alone: only TranslateKeyEvent and what it
#                  calls, less any method of a host or platform class it calls
#                  back, not what the caller does to carry out its action
#   VARNEX_BENCH_BUILD  build directory for the single-build forms (default
#                       build/native, or build/native-minsize with --minsize)
#   VARNEX_CALLS        calls per measurement (default 20000)
# Each scenario runs twice, with CALLS and 2*CALLS calls; the difference of
# the two counts divided by CALLS is the cost of one call, without start-up.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
toggles=(--toggle-collect=varnex_measured_calls)
if [ "${1:-}" = "--engine" ]; then
  # Callgrind toggles collection at each entry and exit: a callback inside
  # the translator switches it off for its own length.
  toggles=(--collect-atstart=no "--toggle-collect=varnex::TranslateKeyEvent(*"
           "--toggle-collect=*Host::*" "--toggle-collect=*Platform::*")
  shift
fi
presets=(native)
case "${1:-}" in
  --minsize) presets=(native-minsize); shift ;;
  --both) presets=(native native-minsize); shift ;;
esac
calls=${VARNEX_CALLS:-20000}

drivers=()
for preset in "${presets[@]}"; do
  build=build/$preset
  if [ ${#presets[@]} -eq 1 ] && [ -n "${VARNEX_BENCH_BUILD:-}" ]; then build=$VARNEX_BENCH_BUILD; fi
  if [ "$build" = "build/$preset" ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target varnex-callgrind-driver >/dev/null
  fi
  driver=$build/bench/varnex-callgrind-driver
  [ -x "$driver" ] || { echo "no $driver: build it first" >&2; exit 1; }
  drivers+=("$driver")
done

scenarios=("$@")
if [ ${#scenarios[@]} -eq 0 ]; then
  scenarios=(non-key english-letter translated-jola translated-acip translated-ewts
             translated-tcrc keystroke-jola keystroke-acip keystroke-ewts keystroke-tcrc
             compose-jola compose-acip compose-ewts compose-tcrc m17n-ewts)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # driver scenario calls -> instructions collected
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "${toggles[@]}" \
    "$1" "$2" "$3" >"$work/log" 2>&1 || return 1
  awk '/^totals:/ { print $2; found = 1 } END { exit !found }' "$work/out"
}

per_call() {  # driver scenario -> instructions per call, or "-" with the reason on stderr
  local one two
  if ! one=$(count "$1" "$2" "$calls") || ! two=$(count "$1" "$2" $((2 * calls))); then
    echo "$2: $(tail -1 "$work/log")" >&2
    echo -
    return
  fi
  awk -v a="$one" -v b="$two" -v n="$calls" 'BEGIN { printf "%.1f", (b - a) / n }'
}

echo "Instructions per call (callgrind, $calls vs $((2 * calls)) calls, $(nproc) CPUs," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'))"
if [ ${#presets[@]} -eq 1 ]; then
  printf '%-16s %12s\n' scenario instr/call
  for s in "${scenarios[@]}"; do
    printf '%-16s %12s\n' "$s" "$(per_call "${drivers[0]}" "$s")"
  done
else
  printf '%-16s %12s %12s %9s\n' scenario "-O2 (native)" "-Os" "-Os/-O2"
  for s in "${scenarios[@]}"; do
    o2=$(per_call "${drivers[0]}" "$s")
    os=$(per_call "${drivers[1]}" "$s")
    awk -v s="$s" -v a="$o2" -v b="$os" 'BEGIN {
      ratio = (a == "-" || b == "-" || a == 0) ? "-" : sprintf("%.3f", b / a)
      printf "%-16s %12s %12s %9s\n", s, a, b, ratio }'
  done
fi
