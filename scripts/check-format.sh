#!/bin/bash
# Fails when a tracked C++ source is not as clang-format (the repository's
# .clang-format) would write it, and names each such file. Fix them with
#   clang-format-14 -i FILE...
# One clang-format version for everyone: another version may lay out the
# same code differently.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
format=clang-format-14
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-format: git lists no C++ sources (not a git checkout?)" >&2
  exit 1
fi
unformatted=()
for file in "${sources[@]}"; do
  "$format" --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted with $format (run: $format -i FILE):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "${#sources[@]} C++ sources formatted as .clang-format says."
