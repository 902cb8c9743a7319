#!/bin/bash
# The TCRC layout against m17n's bo-tcrc: the key table must be what
# tools/make_tcrc_table.py builds from bo-tcrc.mim, and the screens must agree
# after every key of the TCRC prose and of every word form of Debian's Tibetan
# Hunspell dictionary (expanded by the EWTS oracle's expand_dictionary.js).
#   tcrc_compare.sh VARNEX-TCRC-COMPARE NODE SOURCE-DIR WORK-DIR
set -euo pipefail
compare=$1 node=$2 source=$3 work=$4
mim=/usr/share/m17n/bo-tcrc.mim
dictionary=/usr/share/hunspell/bo
[ -r "$mim" ] || { echo "tcrc_compare: no $mim (Debian package m17n-db)" >&2; exit 1; }
python3 "$source/tools/make_tcrc_table.py" --check "$mim"
for f in "$dictionary.dic" "$dictionary.aff"; do
  [ -r "$f" ] || { echo "tcrc_compare: no $f (Debian package hunspell-bo)" >&2; exit 1; }
done
[ -n "$node" ] && [ -x "$node" ] || { echo "tcrc_compare: no Node.js (Debian package nodejs)" >&2; exit 1; }
mkdir -p "$work"
"$node" "$source/tests/ewts_oracle/expand_dictionary.js" "$dictionary.dic" "$dictionary.aff" \
  >"$work/tcrc-words.txt"
"$compare" "$work/tcrc-words.txt"
