#!/bin/bash
# Checks a built hook library (Varnex.dll, or Varnex32.dll of the 32-bit
# build) from its PE headers: its machine, the name it exports under (its own
# file name), the exports by their plain names and nothing else, imports from
# kernel32 and user32 only, the section .SHARDAT shared, and a size that stays
# small (it enters every GUI process).
#   check_dll.sh OBJDUMP DLL FORMAT     FORMAT: pei-x86-64 or pei-i386
set -euo pipefail
objdump=$1
dll=$2
format=$3
name=$(basename "$dll")
fail() { echo "check_dll: $name: $*" >&2; exit 1; }

grep -q "file format $format\$" <("$objdump" -f "$dll") || fail "is not $format"

headers=$("$objdump" -h "$dll")
grep -A1 ' \.SHARDAT ' <<<"$headers" | grep -q 'SHARED' || fail ".SHARDAT is missing or not shared"
grep -A1 ' \.SHARDAT ' <<<"$headers" | grep -q 'READONLY' && fail ".SHARDAT is read-only"

private=$("$objdump" -p "$dll")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$private" | awk '/\[/ && NR > 1 {print $NF}' | sort | paste -sd' ')
want="ByPass InstallMsgHook ReleaseMsgHook SetActivationKey SetByPass SetKbdType SetTibetanDigits XConvertToACIP XConvertToEWTS XConvertToJOLA XConvertToTCRC"
[ "$exports" = "$want" ] || fail "exports are '$exports', want '$want'"
exported_as=$(awk '$1 == "Name" && NF == 3 {print $3}' <<<"$private")
[ "$exported_as" = "$name" ] || fail "exports under the name '$exported_as'"

imports=$(awk '/DLL Name:/ {print toupper($3)}' <<<"$private" | sort | paste -sd' ')
[ "$imports" = "KERNEL32.DLL USER32.DLL" ] || fail "imports from '$imports'"

size=$(stat -c %s "$dll")
[ "$size" -lt 65536 ] || fail "$dll is $size bytes"
echo "$name ($format): $size bytes; exports: $exports; imports: $imports; .SHARDAT shared"
