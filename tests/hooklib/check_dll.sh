#!/bin/bash
# Checks the built Varnex.dll from its PE headers: the seven exports and
# XConvertToEWTS by their plain names and nothing else, imports from kernel32 and user32 only, the
# section .SHARDAT shared, and a size that stays small (it enters every GUI
# process).
#   check_dll.sh OBJDUMP DLL
set -euo pipefail
objdump=$1
dll=$2
fail() { echo "check_dll: $*" >&2; exit 1; }

headers=$("$objdump" -h "$dll")
grep -A1 ' \.SHARDAT ' <<<"$headers" | grep -q 'SHARED' || fail ".SHARDAT is missing or not shared"
grep -A1 ' \.SHARDAT ' <<<"$headers" | grep -q 'READONLY' && fail ".SHARDAT is read-only"

private=$("$objdump" -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$private" | awk '/\[/ && NR > 1 {print $NF}' | sort | paste -sd' ')
want="ByPass InstallMsgHook ReleaseMsgHook SetActivationKey SetKbdType XConvertToACIP XConvertToEWTS XConvertToJOLA"
[ "$exports" = "$want" ] || fail "exports are '$exports', want '$want'"

imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$private" | sort | paste -sd' ')
[ "$imports" = "KERNEL32.DLL USER32.DLL" ] || fail "imports from '$imports'"

size=$(stat -c %s "$dll")
[ "$size" -lt 65536 ] || fail "$dll is $size bytes"
echo "Varnex.dll: $size bytes; exports: $exports; imports: $imports; .SHARDAT shared"
