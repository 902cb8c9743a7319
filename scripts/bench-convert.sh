#!/bin/bash
# Speed of varnex-convert beside jsewts under Node.js, in one run, both ways
# (EWTS -> Tibetan and Tibetan -> EWTS) on the same text of at least 5 MB:
# the running text jsewts ships (the start of the Derge Kangyur's Vinaya,
# test/wkang.txt in EWTS and test/kang.txt in Unicode) repeated. Then the
# peak memory of varnex-convert on 100 MB of each. Not a test: it prints
# figures. The last three lines are
#   convert ratio ewts→tibetan: R
#   convert ratio tibetan→ewts: R
#   convert peak memory: N KiB
# R is jsewts's time over varnex-convert's for the same text (varnex-convert
# timed as a whole process, reading the file and writing the result; jsewts
# only in its call, the text already read, best of three each); N is the
# larger peak resident set of the two conversions of 100 MB.
#   VARNEX_BENCH_RUNS  runs of each conversion, the best counting (default 3)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
scripts/ensure-oracle.sh
cmake --preset native >/dev/null
cmake --build --preset native --target varnex-convert >/dev/null
tool=build/native/tools/varnex-convert
modules=build/ewts-oracle/node_modules
texts=$modules/jsewts/test
work=build/bench-convert
runs=${VARNEX_BENCH_RUNS:-3}
mkdir -p "$work"

repeat_to() {  # FILE BYTES OUT: FILE repeated until OUT has at least BYTES
  : >"$3"
  while [ "$(stat -c %s "$3")" -lt "$2" ]; do cat "$1" >>"$3"; done
}
repeat_to "$texts/wkang.txt" 5000000 "$work/text.ewts"
repeat_to "$texts/kang.txt" 5000000 "$work/text.tibetan"

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "node $(node --version), jsewts $(node -p "require('./$modules/jsewts/package.json').version")"

# Seconds of the best of $runs runs of varnex-convert on FILE.
varnex_seconds() {  # FROM TO FILE
  local best="" start end seconds
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$tool" --from "$1" --to "$2" "$3" >"$work/varnex.out"
    end=$(date +%s%N)
    seconds=$(awk -v n=$((end - start)) 'BEGIN { printf "%.6f", n / 1e9 }')
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$seconds
    fi
  done
  echo "$best"
}

# Seconds of the best of $runs calls of jsewts on FILE; its output in OUT.
jsewts_seconds() {  # fromWylie|toWylie FILE OUT
  node -e '
    const [modules, call, file, out, runs] = process.argv.slice(1);
    const ewts = require(require("path").resolve(modules, "jsewts"));
    const fs = require("fs");
    const text = fs.readFileSync(file, "utf8");
    let best = Infinity, result;
    for (let run = 0; run < Number(runs); ++run) {
      const start = process.hrtime.bigint();
      result = ewts[call](text);
      best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
    }
    fs.writeFileSync(out, result);
    console.log(best.toFixed(6));' "$modules" "$1" "$2" "$3" "$runs"
}

ratios=()
for direction in "ewts tibetan fromWylie" "tibetan ewts toWylie"; do
  read -r from to call <<<"$direction"
  file=$work/text.$from
  megabytes=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.2f", b / 1e6 }')
  ours=$(varnex_seconds "$from" "$to" "$file")
  theirs=$(jsewts_seconds "$call" "$file" "$work/jsewts.out")
  if ! cmp -s "$work/varnex.out" "$work/jsewts.out"; then
    echo "bench-convert: varnex-convert and jsewts differ on $file" >&2
    exit 1
  fi
  echo "$from -> $to, $megabytes MB (the same output): varnex-convert $ours s" \
    "($(awk -v m="$megabytes" -v s="$ours" 'BEGIN { printf "%.1f", m / s }') MB/s)," \
    "jsewts $theirs s ($(awk -v m="$megabytes" -v s="$theirs" 'BEGIN { printf "%.1f", m / s }') MB/s)"
  ratios+=("$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.1f", a / b }')")
done

peak=0
for from in ewts tibetan; do
  to=tibetan
  [ "$from" = tibetan ] && to=ewts
  repeat_to "$work/text.$from" 100000000 "$work/large.$from"
  kib=$( { /usr/bin/time -f %M "$tool" --from "$from" --to "$to" "$work/large.$from" >/dev/null; } 2>&1)
  echo "$from -> $to, $(stat -c %s "$work/large.$from") bytes: peak resident set $kib KiB"
  [ "$kib" -gt "$peak" ] && peak=$kib
  rm -f "$work/large.$from"
done

echo "convert ratio ewts→tibetan: ${ratios[0]}"
echo "convert ratio tibetan→ewts: ${ratios[1]}"
echo "convert peak memory: $peak KiB"
