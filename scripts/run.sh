#!/bin/bash
# Builds the project and shows what it does. For now: varnex-type on a sample.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
cmake --preset native >/dev/null
cmake --build --preset native --target varnex-type
echo "JOLA: bk. Sis bde legs/"
build/native/tools/varnex-type "bk. Sis bde legs/"
echo "ACIP: b-kra shis b-de leg-s,"
build/native/tools/varnex-type --layout acip "b-kra shis b-de leg-s,"
