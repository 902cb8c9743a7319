#!/bin/bash
# The conversion oracle test: both directions against jsewts on the word
# forms of Debian's Tibetan Hunspell dictionary, on each line of the running
# text jsewts ships (the start of the Derge Kangyur's Vinaya, in EWTS and in
# Unicode), on jsewts's own EWTS cases, on cases.js and on random texts;
# then the whole running text through varnex-convert against jsewts on the
# whole file.
#   run_convert_oracle.sh NODE NODE_MODULES DICTIONARY CHECKER VARNEX-CONVERT WORK_DIR
set -euo pipefail
node=$1 modules=$2 dictionary=$3 checker=$4 tool=$5 work=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for f in "$dictionary.dic" "$dictionary.aff"; do
  [ -r "$f" ] || { echo "run_convert_oracle: no $f (Debian package hunspell-bo)" >&2; exit 1; }
done
mkdir -p "$work"
"$node" "$here/../ewts_oracle/expand_dictionary.js" "$dictionary.dic" "$dictionary.aff" \
  >"$work/words.txt"
echo "run_convert_oracle: $(wc -l <"$work/words.txt") word forms from $dictionary.dic"
"$node" "$here/make_convert_oracle.js" "$modules" "$work/words.txt" "$here/cases.js" \
  "$here/exceptions.tsv" >"$work/convert-oracle.tsv"
"$checker" "$work/convert-oracle.tsv"

texts=$modules/jsewts/test
whole_file() {  # fromWylie|toWylie FILE OUT
  "$node" -e 'const w = require(process.argv[1]), fs = require("fs");
              fs.writeFileSync(process.argv[4], w[process.argv[2]](fs.readFileSync(process.argv[3], "utf8")));' \
    "$modules/jsewts" "$1" "$2" "$3"
}
status=0
while read -r call file from to; do
  whole_file "$call" "$texts/$file" "$work/jsewts-$file"
  "$tool" --from "$from" --to "$to" "$texts/$file" >"$work/varnex-$file"
  if cmp -s "$work/jsewts-$file" "$work/varnex-$file"; then
    echo "whole text $file, --from $from --to $to: the same as jsewts" \
      "($(wc -c <"$texts/$file") bytes in)"
  else
    echo "FAIL whole text $file, --from $from --to $to: differs from jsewts:"
    cmp "$work/jsewts-$file" "$work/varnex-$file" || true
    status=1
  fi
done <<'END'
fromWylie wkang.txt ewts tibetan
toWylie kang.txt tibetan ewts
END
exit $status
