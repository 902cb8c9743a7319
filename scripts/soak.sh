#!/bin/bash
# The soak: a long day of typing through the real keyboard manager under Wine,
# with faults, and its footprint measured (tests/wine/soak_driver.cpp says
# what it does). Builds the 64-bit Windows build (with the 32-bit parts) and
# runs varnex-soak in a test bed of its own (prefix in build/soak/wine), half
# the keys with 64-bit applications and half with 32-bit ones through the
# manager's helper. The output also goes to build/soak/soak-KEYS.log; its
# last line reads
#   soak: N keys, C checkpoints, M mismatches, memory +P %, handles +H, objects +O
#
#   scripts/soak.sh [KEYS] [--only 64|32] [--seed N]   (KEYS default 100000)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
keys=${1:-100000}
[ $# -gt 0 ] && shift
case "$keys" in
  '' | *[!0-9]*) echo "usage: $0 [KEYS] [--only 64|32] [--seed N]" >&2; exit 2 ;;
esac

scripts/ensure-packages.sh
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target varnex-soak

mkdir -p build/soak
log=build/soak/soak-$keys.log
export VARNEX_WINE_ROOT="$PWD/build/soak/wine"
# pipefail: the soak's exit code, not tee's.
scripts/wine-run.sh build/windows-x64/bin/varnex-soak.exe "$keys" "$@" 2>&1 | tee "$log"
