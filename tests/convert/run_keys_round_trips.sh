#!/bin/bash
# varnex-convert --keys, typed back: for each keyboard type the keys printed
# for the word forms of Debian's hunspell-bo dictionary (one a line) and for
# the running text jsewts ships (test/kang.txt, the start of the Derge
# Kangyur's Vinaya) are typed with varnex-type, which reads the same key
# notation, and compared line by line with the text. Every word must come
# back in every keyboard type, every line of the running text in EWTS; in
# JOLA, TCRC and ACIP a line may differ only where varnex-convert named a
# sign that no key types there (the signs are listed with their counts).
#   run_keys_round_trips.sh NODE NODE_MODULES DICTIONARY VARNEX-CONVERT VARNEX-TYPE WORK_DIR
set -euo pipefail
node=$1 modules=$2 dictionary=$3 tool=$4 typist=$5 work=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$work"
"$node" "$here/../ewts_oracle/expand_dictionary.js" "$dictionary.dic" "$dictionary.aff" \
  >"$work/words.txt"
text=$modules/jsewts/test/kang.txt
status=0

# Compares TEXT with what typing its keys gave, line by line; prints the
# tally and fails when a line differs that has no named sign on it (or any
# line, with "all").
compare() {  # name layout text typed messages all|named
  awk -v name="$1" -v layout="$2" -v mode="$6" '
    FILENAME == ARGV[1] { expected[FNR] = $0; lines = FNR; next }
    FILENAME == ARGV[2] { typed[FNR] = $0; next }
    {  # the messages: "...: line L, column C: no key of the X layout types ... (U+XXXX) ..."
      if (match($0, /line [0-9]+, column/)) named[substr($0, RSTART + 5, RLENGTH - 12) + 0] = 1
      if (match($0, /U\+[0-9A-F]+\)? here/)) {
        sign = substr($0, RSTART, RLENGTH); sub(/\)? here/, "", sign); signs[sign]++
      }
    }
    END {
      back = 0; unexplained = 0
      for (i = 1; i <= lines; ++i) {
        if (expected[i] == typed[i]) { ++back; continue }
        if (mode == "all" || !(i in named)) {
          ++unexplained
          if (unexplained <= 5) printf "FAIL %s, %s: line %d does not come back\n", name, layout, i
        }
      }
      list = ""
      for (sign in signs) list = list sprintf(" %s x%d", sign, signs[sign])
      printf "%s, %s: %d of %d lines come back%s\n", name, layout, back, lines,
             list == "" ? "" : "; signs no key types there:" list
      exit unexplained > 0
    }' "$3" "$4" "$5"
}

for layout in jola tcrc acip ewts; do
  for source in words text; do
    input=$work/words.txt
    [ "$source" = text ] && input=$text
    "$tool" --keys "$layout" "$input" >"$work/keys.$layout.$source" \
      2>"$work/messages.$layout.$source" || true
    "$typist" --layout "$layout" <"$work/keys.$layout.$source" >"$work/typed.$layout.$source"
    mode=named
    { [ "$source" = words ] || [ "$layout" = ewts ]; } && mode=all
    compare "$source" "$layout" "$input" "$work/typed.$layout.$source" \
      "$work/messages.$layout.$source" "$mode" || status=1
  done
done
exit $status
