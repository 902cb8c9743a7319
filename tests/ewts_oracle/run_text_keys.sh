#!/bin/bash
# The round trips of the keys that type a given text: expands Debian's
# Tibetan Hunspell dictionary into its word forms and runs the check on them
# and on the running text.
#   run_text_keys.sh NODE DICTIONARY CHECKER PROSE WORK_DIR
set -euo pipefail
node=$1 dictionary=$2 checker=$3 prose=$4 work=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for f in "$dictionary.dic" "$dictionary.aff"; do
  [ -r "$f" ] || { echo "run_text_keys: no $f (Debian package hunspell-bo)" >&2; exit 1; }
done
mkdir -p "$work"
"$node" "$here/expand_dictionary.js" "$dictionary.dic" "$dictionary.aff" >"$work/words.txt"
echo "run_text_keys: $(wc -l <"$work/words.txt") word forms, $(wc -l <"$prose") lines of $prose"
"$checker" "$work/words.txt" "$prose"
