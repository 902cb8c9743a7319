#!/bin/bash
# Command-line behaviour of varnex-convert: input it cannot convert (each
# case its output, exit status and messages), invalid UTF-8, files and
# standard input, help, version and wrong command lines.
#   varnex_convert_cli_test.sh VARNEX-CONVERT PROJECT-VERSION
set -u
tool=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../check.sh"

# One case: FROM, INPUT and OUTPUT as printf formats, the exit status and the
# messages on standard error (printf format, one per line, without the
# "varnex-convert: " in front).
case_of() {  # name from input output status messages
  local to=tibetan
  [ "$2" == tibetan ] && to=ewts
  run_case "$1" "--from $2 --to $to" "${@:3}"
}

# The same with the options as one word list, e.g. "--keys jola".
run_case() {  # name options input output status messages
  local name=$1
  # shellcheck disable=SC2059
  printf "$3" >"$work/in"
  # shellcheck disable=SC2086
  "$tool" $2 <"$work/in" >"$work/out" 2>"$work/err"
  local status=$?
  # shellcheck disable=SC2059
  check "$name: output" "$(printf "$4"; echo .)" "$(cat "$work/out"; echo .)"
  check "$name: status" "$5" "$status"
  local expected=""
  # shellcheck disable=SC2059
  [ -n "$6" ] && expected=$(printf "$6" | sed 's/^/varnex-convert: /')
  check "$name: messages" "$expected" "$(cat "$work/err")"
}

not_ewts='it means nothing in EWTS here (text that is not Tibetan goes in [...]); kept as it is'
bad_escape='\\u needs 4 and \\U 8 hexadecimal digits after it'
no_character='the escape names no character (a surrogate or beyond U+10FFFF); U+FFFD written'

case_of "letters and commas outside brackets" ewts 'ka q kha, ga' 'ཀ་q་ཁ,་ག' 2 \
  "line 1, column 4: cannot convert \"q\" (U+0071): $not_ewts\nline 1, column 9: cannot convert \",\" (U+002C): $not_ewts"
case_of "a later line and column" ewts 'ka\nkha\r\n  ga q' 'ཀ\nཁ\r\nག་q' 2 \
  "line 3, column 6: cannot convert \"q\" (U+0071): $not_ewts"
case_of "marks and dot outside a stack" ewts 'ka.^^ +' 'ཀ^^་+' 2 \
  "line 1, column 4: cannot convert \"^\" (U+005E): $not_ewts\nline 1, column 5: cannot convert \"^\" (U+005E): $not_ewts\nline 1, column 7: cannot convert \"+\" (U+002B): $not_ewts"
case_of "a ] that opens nothing" ewts ']ka' ']ཀ' 2 \
  "line 1, column 1: cannot convert \"]\" (U+005D): $not_ewts"
case_of "a bracket never closed" ewts 'ka [open ka' 'ཀ་open ka' 2 \
  'line 1, column 4: cannot convert "[" (U+005B): no "]" closes it; the rest of the text is kept as it is'
case_of "escape without hexadecimal digits" ewts '\\uzzzzka' 'ཀ' 2 \
  "line 1, column 1: cannot convert \"\\\\\" (U+005C): $bad_escape"
case_of "escape cut short by the end" ewts 'ka\\U0f40' 'ཀU༠ཕ༹༤༠' 2 \
  "line 1, column 3: cannot convert \"\\\\\" (U+005C): $bad_escape"
# shellcheck disable=SC1003
case_of "a backslash that ends the text" ewts 'ka\\' 'ཀ' 2 \
  "line 1, column 3: cannot convert \"\\\\\" (U+005C): $bad_escape"
case_of "escape of a surrogate" ewts '\\ud800ka' '\xef\xbf\xbdཀ' 2 \
  "line 1, column 1: cannot convert \"\\\\\" (U+005C): $no_character"
case_of "escape beyond U+10FFFF" ewts '[\\U00110000]' '\xef\xbf\xbd' 2 \
  "line 1, column 2: cannot convert \"\\\\\" (U+005C): $no_character"
case_of "a stack longer than the converter holds" ewts "k$(printf '^%.0s' {1..255})a" 'ཀ༹ཨ' 2 \
  'line 1, column 1: cannot convert "k" (U+006B): the stack that starts here is too long; cut here'
case_of "tab, line breaks and bracketed text are no problem" ewts 'ka\tkha\r\n[q, é]' 'ཀ\tཁ\r\nq, é' 0 ''

case_of "invalid byte" ewts 'ka\xffkha' 'ཀ\xef\xbf\xbdཁ' 2 \
  'line 1, column 3: invalid UTF-8 (0xFF); U+FFFD written'
case_of "sequence cut short by the end" ewts 'ka\xe0\xa0' 'ཀ\xef\xbf\xbd' 2 \
  'line 1, column 3: invalid UTF-8 (0xE0 0xA0); U+FFFD written'
case_of "overlong form and encoded surrogate" ewts '\xc0\xaf\xed\xa0\x80' \
  '\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd' 2 \
  'line 1, column 1: invalid UTF-8 (0xC0); U+FFFD written\nline 1, column 2: invalid UTF-8 (0xAF); U+FFFD written\nline 1, column 3: invalid UTF-8 (0xED); U+FFFD written\nline 1, column 4: invalid UTF-8 (0xA0); U+FFFD written\nline 1, column 5: invalid UTF-8 (0x80); U+FFFD written'
case_of "invalid byte in brackets" ewts '[a\xffb]' 'a\xef\xbf\xbdb' 2 \
  'line 1, column 3: invalid UTF-8 (0xFF); U+FFFD written'

case_of "sign with no letter before it" tibetan 'ཾཀ་ཁ' '\\u0f7eka kha' 2 \
  'line 1, column 1: cannot convert "ཾ" (U+0F7E): no letter before this sign; written as a \\u escape'
case_of "sign after a space, in brackets" tibetan 'ཀ ཱ' 'ka[ \\u0f71]' 2 \
  'line 1, column 3: cannot convert "ཱ" (U+0F71): no letter before this sign; written as a \\u escape'
case_of "more signs than a stack holds" tibetan "ཀ$(printf 'ི%.0s' {1..17})" \
  "k$(printf 'i+%.0s' {1..15})i\\\\u0f72" 2 \
  'line 1, column 18: cannot convert "ི" (U+0F72): the stack that starts here is too long; cut here'
case_of "invalid UTF-8 in Tibetan" tibetan 'ཀ\xffཁ\xe0' 'ka[\xef\xbf\xbd]kha[\xef\xbf\xbd]' 2 \
  'line 1, column 2: invalid UTF-8 (0xFF); U+FFFD written\nline 1, column 4: invalid UTF-8 (0xE0); U+FFFD written'
case_of "text that is not Tibetan is no problem" tibetan 'ཀ abc [x]\r\nཁ' 'ka[ abc \\[x\\]]\r\nkha' 0 ''

# --keys: the keys that type the text, in varnex-type's notation (Shift with
# the space bar in braces, the braces doubled), and the characters no key
# types there.
run_case "keys: jola" "--keys jola" 'བཀྲ་ཤིས་བདེ་ལེགས།\n' 'bk. Sis bde legs/\n' 0 ''
run_case "keys: ewts, braces and Latin" "--keys ewts" 'བཀྲ་ཤིས། {ཀ}' 'bkra shis/ [{{]k[}}]' 0 ''
run_case "keys: tcrc, a space after a shad" "--keys tcrc" 'ཀ། ཁ' 'k/{Shift+space}K' 0 ''
run_case "keys: acip" "--keys acip" 'བཀྲ་ཤིས།' 'bakr shis,' 0 ''
run_case "keys: a digit with no key" "--keys jola" '༡༢ ཀ' 'Fk' 2 \
  'line 1, column 1: no key of the JOLA layout types "༡" (U+0F21) here; left out\nline 1, column 2: no key of the JOLA layout types "༢" (U+0F22) here; left out'
run_case "keys: --tibetan-digits" "--keys jola --tibetan-digits" '༡༢ ཀ' '12Fk' 0 ''
run_case "keys: invalid UTF-8, EWTS types U+FFFD" "--keys ewts" 'ཀ\xffཁ' 'k\\uFFFDkh' 2 \
  'line 1, column 2: invalid UTF-8 (0xFF); read as U+FFFD'
run_case "keys: invalid UTF-8, named once" "--keys jola" 'ཀ\xffཁ' 'kK' 2 \
  'line 1, column 2: invalid UTF-8 (0xFF); read as U+FFFD'

# A character split between two reads of the input (65,536 bytes each).
{ head -c 65535 /dev/zero | tr '\0' 'a'; printf 'ཀ'; } >"$work/long"
out=$("$tool" --from tibetan --to ewts "$work/long" | tail -c 8); status=$?
check "a character across reads: its end" "aaaaa]ka" "$out"
check "a character across reads: status" "0" "$status"

# Files: converted in turn; messages name the file.
printf 'ka q' >"$work/a.txt"
printf 'kha' >"$work/b.txt"
out=$("$tool" --from ewts --to tibetan "$work/a.txt" - "$work/b.txt" <<<"ga" 2>"$work/err"); status=$?
check "files and standard input in turn" "$(printf 'ཀ་qག\nཁ')" "$out"
check "files: status" "2" "$status"
check "files: the message names the file" \
  "varnex-convert: $work/a.txt: line 1, column 4: cannot convert \"q\" (U+0071): $not_ewts" \
  "$(cat "$work/err")"
"$tool" --from ewts --to tibetan "$work/missing.txt" >/dev/null 2>"$work/err"; status=$?
check "missing file: status" "1" "$status"
grep -q "cannot read $work/missing.txt" "$work/err"; check "missing file: message" "0" "$?"

# Many problems: the first thousand named, then their number.
head -c 1500 /dev/zero | tr '\0' 'q' >"$work/many"
"$tool" --from ewts --to tibetan "$work/many" >/dev/null 2>"$work/err"; status=$?
check "many problems: status" "2" "$status"
check "many problems: lines on standard error" "1001" "$(wc -l <"$work/err" | tr -d ' ')"
check "many problems: the count" "varnex-convert: 1500 characters in all could not be converted" \
  "$(tail -n 1 "$work/err")"

# Command line.
for args in "" "--from ewts" "--from ewts --to acip" "--to ewts --from ewts" "--bogus" \
  "--keys qwerty" "--keys jola --from tibetan" "--tibetan-digits --from ewts --to tibetan"; do
  # shellcheck disable=SC2086
  "$tool" $args </dev/null >/dev/null 2>"$work/err"; status=$?
  check "\"$args\": status" "2" "$status"
  grep -q '^usage: varnex-convert' "$work/err"; check "\"$args\": usage" "0" "$?"
done
check "--from=ewts --to=tibetan" "ཀ" "$(printf ka | "$tool" --from=ewts --to=tibetan)"
for option in --help -h; do
  out=$("$tool" "$option" 2>"$work/err"); status=$?
  check "$option: status" "0" "$status"
  check "$option: usage first" "usage: varnex-convert --from ewts --to tibetan [FILE...]" \
    "$(printf '%s\n' "$out" | head -n 1)"
  check "$option: nothing on standard error" "" "$(cat "$work/err")"
done
out=$("$tool" --version 2>"$work/err"); status=$?
check "--version: status" "0" "$status"
check "--version: the project version" "varnex-convert $version" "$out"

[ "$failures" -eq 0 ]
