#!/bin/bash
# The EWTS oracle test: expands Debian's Tibetan Hunspell dictionary into its
# word forms (checking that Hunspell accepts every one, when hunspell is
# installed), asks jsewts what typing each word in EWTS should show, and
# types them through the real translator.
#   run_oracle.sh NODE NODE_MODULES DICTIONARY CHECKER WORK_DIR
set -euo pipefail
node=$1 modules=$2 dictionary=$3 checker=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for f in "$dictionary.dic" "$dictionary.aff"; do
  [ -r "$f" ] || { echo "run_oracle: no $f (Debian package hunspell-bo)" >&2; exit 1; }
done
mkdir -p "$work"
"$node" "$here/expand_dictionary.js" "$dictionary.dic" "$dictionary.aff" >"$work/words.txt"
echo "run_oracle: $(wc -l <"$work/words.txt") word forms from $dictionary.dic"
if command -v hunspell >/dev/null; then
  rejected=$(hunspell -i UTF-8 -d "$dictionary" -l <"$work/words.txt" | wc -l)
  echo "run_oracle: word forms that hunspell itself rejects: $rejected"
  [ "$rejected" -eq 0 ] || exit 1
fi
"$node" "$here/make_oracle.js" "$modules" "$work/words.txt" >"$work/oracle.tsv"
"$checker" "$work/oracle.tsv" "$here/exceptions.tsv"
