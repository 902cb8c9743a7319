#!/bin/bash
# The README's table of the keys where JOLA and TCRC differ must be what
# varnex-layout-diff prints (it types both layouts); regenerate it with
#   build/native/tools/varnex-layout-diff
# and paste it between the two marker lines.
#   readme_layout_table_test.sh VARNEX-LAYOUT-DIFF README.md
set -euo pipefail
tool=$1 readme=$2
begin='<!-- varnex-layout-diff: begin -->' end='<!-- varnex-layout-diff: end -->'
grep -qxF "$begin" "$readme" && grep -qxF "$end" "$readme" ||
  { echo "no table markers in $readme" >&2; exit 1; }
if diff <("$tool" 2>/dev/null) <(sed -n "/^$begin\$/,/^$end\$/p" "$readme" | sed '1d;$d'); then
  echo "the README's JOLA/TCRC table is what varnex-layout-diff types"
else
  echo "the README's JOLA/TCRC table differs from varnex-layout-diff's (above: < tool, > README)" >&2
  exit 1
fi
