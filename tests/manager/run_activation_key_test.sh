#!/bin/bash
# scripts/run.sh on a display whose keymap binds no modifier to Scroll Lock:
# its prefix gets Num Lock as the activation key and it says why in one
# line; with Scroll Lock bound, or another key already chosen, nothing
# changes. Runs inside a test bed (its own Xvfb, whose keymap it changes).
#   run_activation_key_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
key='HKLM\SOFTWARE\JOLA\Orvenda'
failures=0

stored() {
  wine reg query "$key" /v ActivationKey /reg:64 2>/dev/null | tr -d '\r' |
    awk '$1 == "ActivationKey" { print $3 }' || true
}

check() {  # NAME WANTED_VALUE WANTED_LINES OUTPUT
  local value lines
  value=$(stored)
  lines=$(printf '%s' "$4" | grep -c 'switches Tibetan input here' || true)
  if [ "$value" != "$2" ] || [ "$lines" != "$3" ]; then
    echo "FAIL $1: ActivationKey '$value' (wanted '$2'), $lines explaining lines (wanted $3):"
    printf '%s\n' "$4"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

cleanup() {
  xmodmap -e 'clear mod3'
  wine reg delete "$key" /f /reg:64 >/dev/null 2>&1 || true
}
trap cleanup EXIT

xmodmap -e 'clear mod3'
wine reg delete "$key" /f /reg:64 >/dev/null 2>&1 || true
out=$(bash "$source_dir/scripts/run.sh" --prefix-only)
check "no modifier for Scroll Lock: Num Lock" 0x1 1 "$out"
out=$(bash "$source_dir/scripts/run.sh" --prefix-only)
check "run again: Num Lock kept, nothing said" 0x1 0 "$out"

wine reg add "$key" /v ActivationKey /t REG_DWORD /d 2 /f /reg:64 >/dev/null 2>&1
out=$(bash "$source_dir/scripts/run.sh" --prefix-only)
check "Caps Lock chosen before: kept" 0x2 0 "$out"

wine reg delete "$key" /f /reg:64 >/dev/null 2>&1
xmodmap -e 'add mod3 = Scroll_Lock'
out=$(bash "$source_dir/scripts/run.sh" --prefix-only)
check "Scroll Lock bound to mod3: left alone" "" 0 "$out"

[ "$failures" -eq 0 ]
