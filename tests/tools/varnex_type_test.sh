#!/bin/bash
# Command-line behaviour of varnex-type: output, trace format, help,
# version, errors.
#   varnex_type_test.sh VARNEX-TYPE PROJECT-VERSION
set -u
tool=$1
version=$2

. "$(dirname "${BASH_SOURCE[0]}")/../check.sh"

check "jola aspirate" "$(printf '\u0F43')" "$("$tool" gah)"
check "acip phrase" "བཀྲ་ཤིས་བདེ་ལེགས།" "$("$tool" --layout acip "b-kra shis b-de leg-s,")"
check "layout= form" "$(printf '\u0F62\u0F99')" "$("$tool" --layout=acip rnya)"
check "acip trace" "$(printf 'r\t0\tU+0F62 U+0F84\tU+0F62 U+0F84\nn\t1\tU+0FA3 U+0F84\tU+0F62 U+0FA3 U+0F84\ny\t2\tU+0F99 U+0F84\tU+0F62 U+0F99 U+0F84')" \
  "$("$tool" --trace --layout acip rny)"
check "ewts phrase" "བཀྲ་ཤིས་བདེ་ལེགས།" "$("$tool" --layout ewts "bkra shis bde legs/")"
check "ewts trace: letters side by side until the vowel stacks them" \
  "$(printf 'r\t0\tU+0F62\tU+0F62\ng\t0\tU+0F42\tU+0F62 U+0F42\ny\t0\tU+0F61\tU+0F62 U+0F42 U+0F61\na\t2\tU+0F92 U+0FB1\tU+0F62 U+0F92 U+0FB1')" \
  "$("$tool" --trace --layout ewts rgya)"
check "space and Enter in the trace" "$(printf 'g\t0\tU+0F42\tU+0F42\nspace\t0\tU+0F0B\tU+0F42 U+0F0B\nEnter\t0\t\t\n/\t0\tU+0F0D\tU+0F0D')" \
  "$(printf 'g \n/' | "$tool" --trace)"
check "tcrc: halanta stack, digits, tsheg before the shad after NGA" \
  "$(printf '\u0F66\u0F90\u0F7C\u0F51\u0F0B\u0F21\u0F22\u0F0B\u0F44\u0F0B\u0F0D')" \
  "$("$tool" --layout tcrc "sakod 12 f/")"
check "jola digits" "12" "$("$tool" 12)"
check "--tibetan-digits: jola" "$(printf '\u0F21\u0F22')" "$("$tool" --tibetan-digits 12)"
check "--tibetan-digits: acip digit ends the token" "$(printf '\u0F40\u0F23\u0F42')" \
  "$("$tool" --tibetan-digits --layout acip k3ga)"
check "{BS} undoes the key that stacked the letters" \
  "$(printf 'r\t0\tU+0F62\tU+0F62\ng\t0\tU+0F42\tU+0F62 U+0F42\ny\t0\tU+0F61\tU+0F62 U+0F42 U+0F61\na\t2\tU+0F92 U+0FB1\tU+0F62 U+0F92 U+0FB1\nBS\t2\tU+0F42 U+0F61\tU+0F62 U+0F42 U+0F61')" \
  "$("$tool" --trace --layout ewts "rgya{BS}")"
check "{BS} then a: stacked again" "$(printf '\u0F62\u0F92\u0FB1')" "$("$tool" --layout ewts "rgyu{BS}a")"
check "doubled braces are the brace keys" "{}" "$("$tool" --layout ewts "{{k{BS}}}")"
check "a held Shift shifts the keys between its steps" "$("$tool" --layout ewts "K")" \
  "$("$tool" --layout ewts "{Shift down}k{Shift up}")"
check "a modifier in braces: Shift+space" "$("$tool" --layout tcrc "{Shift down} {Shift up}")" \
  "$("$tool" --layout tcrc "{Shift+space}")"
out=$("$tool" "k{Bogus}" 2>/tmp/varnex-type-err.$$); status=$?
check "unknown key name: status" "2" "$status"
check "unknown key name: message" 'varnex-type: at character 2: unknown key "Bogus"' "$(cat /tmp/varnex-type-err.$$)"
check "{BS} after Enter erases the newline" "$(printf '\u0F40')" "$(printf 'k\n{BS}' | "$tool")"
check "standard input, newline as Enter" "e0bd800a0a" "$(printf 'k\n' | "$tool" | od -An -tx1 | tr -d ' \n')"

out=$("$tool" "abé" 2>/tmp/varnex-type-err.$$); status=$?
check "unknown character: status" "2" "$status"
check "unknown character: no output" "" "$out"
check "unknown character: message" 'varnex-type: no key types "é" (U+00E9) at character 3' "$(cat /tmp/varnex-type-err.$$)"

out=$(printf 'k\tk' | "$tool" 2>/tmp/varnex-type-err.$$); status=$?
check "control character: status" "2" "$status"
check "control character: message" 'varnex-type: no key types U+0009 at character 2' "$(cat /tmp/varnex-type-err.$$)"

out=$(printf 'ka\xffk' | "$tool" 2>/tmp/varnex-type-err.$$); status=$?
check "invalid UTF-8: status" "2" "$status"
check "invalid UTF-8: message" "varnex-type: invalid UTF-8 at byte 3" "$(cat /tmp/varnex-type-err.$$)"

"$tool" --bogus k >/dev/null 2>/tmp/varnex-type-err.$$; status=$?
check "unknown option: status" "2" "$status"
grep -q '^usage: varnex-type' /tmp/varnex-type-err.$$; check "unknown option: usage" "0" "$?"

"$tool" --layout wylie k >/dev/null 2>/tmp/varnex-type-err.$$; status=$?
check "unknown layout: status" "2" "$status"
grep -q '^usage: varnex-type' /tmp/varnex-type-err.$$; check "unknown layout: usage" "0" "$?"

# Asked for, help and version go to standard output, and the text is not typed.
for option in --help -h; do
  out=$("$tool" "$option" k 2>/tmp/varnex-type-err.$$); status=$?
  check "$option: status" "0" "$status"
  check "$option: usage first" \
    "usage: varnex-type [--layout jola|acip|ewts|tcrc] [--tibetan-digits] [--trace] [TEXT]" \
    "$(printf '%s\n' "$out" | head -n 1)"
  printf '%s\n' "$out" | grep -q -- '^  --version'; check "$option: names --version" "0" "$?"
  check "$option: nothing on standard error" "" "$(cat /tmp/varnex-type-err.$$)"
done
out=$("$tool" --version 2>/tmp/varnex-type-err.$$); status=$?
check "--version: status" "0" "$status"
check "--version: the project version" "varnex-type $version" "$out"
check "--version: nothing on standard error" "" "$(cat /tmp/varnex-type-err.$$)"
out=$("$tool" -- --help); status=$?
check "after --, --help is TEXT: status" "0" "$status"
check "after --, --help is TEXT: typed" "$(printf -- '--\u0F67\u0F7A\u0F63\u0F54')" "$out"

rm -f /tmp/varnex-type-err.$$
[ "$failures" -eq 0 ]
