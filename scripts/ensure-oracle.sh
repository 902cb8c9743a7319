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
if ! command -v npm >/dev/null; then
  echo "ensure-oracle: npm is not installed (Debian package npm, which nodejs brings):" \
    "the EWTS oracle test needs the npm package jsewts" >&2
  exit 1
fi
mkdir -p "$dest"
cp tests/ewts_oracle/package.json "$lock" "$dest/"
if ! npm ci --prefix "$dest" --no-audit --no-fund --loglevel=error </dev/null; then
  echo "ensure-oracle: npm could not install jsewts into $dest: is the npm registry" \
    "($(npm config get registry 2>/dev/null || echo unknown)) reachable from here? The EWTS" \
    "oracle test needs it; the product builds and its other tests run without it" >&2
  exit 1
fi
echo "EWTS oracle: jsewts $(node -p "require(require('path').resolve('$dest/node_modules/jsewts/package.json')).version") in $dest"
