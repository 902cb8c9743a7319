#!/bin/bash
# Installs the test-only EWTS oracle, the npm package jsewts at the version
# pinned by tests/ewts_oracle/package-lock.json, into build/ewts-oracle (or
# VARNEX_ORACLE_DIR). The product builds without it; the ewts_oracle test
# needs it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
dest=${VARNEX_ORACLE_DIR:-build/ewts-oracle}
lock=tests/ewts_oracle/package-lock.json
if [ -f "$dest/node_modules/jsewts/package.json" ] && cmp -s "$lock" "$dest/package-lock.json"; then
  exit 0
fi
mkdir -p "$dest"
cp tests/ewts_oracle/package.json "$lock" "$dest/"
npm ci --prefix "$dest" --no-audit --no-fund --loglevel=error </dev/null
echo "EWTS oracle: jsewts $(node -p "require('./$dest/node_modules/jsewts/package.json').version") in $dest"
