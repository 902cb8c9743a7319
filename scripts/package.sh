#!/bin/bash
# Builds the Windows release packages: the installer and the portable zip.
# They land in build/windows-x64 as Varnex-<version>-setup.exe and
# Varnex-<version>-portable.zip.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/ensure-packages.sh
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 --target package
for f in build/windows-x64/Varnex-*-setup.exe build/windows-x64/Varnex-*-portable.zip; do
  [ -f "$f" ] && printf '%10d bytes  %s\n' "$(stat -c %s "$f")" "$f"
done
