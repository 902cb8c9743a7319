#!/bin/bash
# A longer fuzz run of the keystroke translator than the test command's.
#   scripts/fuzz.sh [SECONDS]     (default 600)
#   VARNEX_FUZZ_MAX_LEN  longest input in bytes (default 4096; 3 bytes a step)
# Grows its own corpus in build/fuzz/long-corpus from the committed seeds and
# writes any crashing input to build/fuzz/artifacts/; prints libFuzzer's
# final statistics (executions, new inputs found).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
seconds=${1:-600}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
mkdir -p build/fuzz/long-corpus build/fuzz/artifacts
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build/fuzz/fuzz/fuzz_translator \
  -max_total_time="$seconds" -max_len="${VARNEX_FUZZ_MAX_LEN:-4096}" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/long-corpus fuzz/corpus
