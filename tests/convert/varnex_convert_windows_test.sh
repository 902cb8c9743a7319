#!/bin/bash
# varnex-convert.exe under Wine: line ends pass unchanged both ways (the
# program reads and writes bytes, not text-mode lines), standard input and
# files, and a problem's message and exit status.
#   varnex_convert_windows_test.sh WINE-RUN VARNEX-CONVERT.EXE
set -u
run=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

CHECK_OD_FORMAT=-tx1
. "$(dirname "${BASH_SOURCE[0]}")/../check.sh"

printf 'bkra shis/\r\nbde legs/\r\n' >"$work/in.txt"
out=$("$run" "$tool" --from ewts --to tibetan "$work/in.txt" | od -An -tx1 | tr -d ' \n'); status=$?
check "a file, CRLF kept" \
  "$(printf 'བཀྲ་ཤིས།\r\nབདེ་ལེགས།\r\n' | od -An -tx1 | tr -d ' \n')" "$out"
check "a file: status" "0" "$status"

out=$(printf 'བཀྲ་ཤིས།\r\nབདེ་ལེགས།\r\n' | "$run" "$tool" --from tibetan --to ewts | od -An -tx1 |
  tr -d ' \n')
check "standard input, CRLF kept" "$(printf 'bkra shis/\r\nbde legs/\r\n' | od -An -tx1 | tr -d ' \n')" \
  "$out"

out=$(printf 'ka\r\nq' | "$run" "$tool" --from ewts --to tibetan 2>"$work/err"); status=$?
check "a problem: status" "2" "$status"
check "a problem: message" \
  'varnex-convert: line 2, column 1: cannot convert "q" (U+0071): it means nothing in EWTS here (text that is not Tibetan goes in [...]); kept as it is' \
  "$(tr -d '\r' <"$work/err")"

[ "$failures" -eq 0 ]
