#!/bin/bash
# Builds everything and runs every test: the source format first, then the
# engine natively, again under AddressSanitizer/UndefinedBehaviorSanitizer,
# and the Windows builds under Wine: the 32-bit one (Varnex32.dll and its
# helper in 32-bit applications), then the 64-bit one, which takes the 32-bit
# parts from it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
scripts/ensure-oracle.sh

echo "==== clang-format ===="
scripts/check-format.sh

run_preset() {
  echo "==== $1 ===="
  cmake --preset "$1"
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_preset native
run_preset native-asan
run_preset windows-x86
run_preset windows-x64
# Further stages (fuzzing, installer) are added below this line.
# Fuzzing: a fixed number of executions from the committed seeds (ASan, UBSan).
run_preset fuzz
echo "All tests passed."
