#!/usr/bin/env bash
# Checks every tracked C++ file against the repository's .clang-format (Debian's clang-format 14).
# Prints the files that deviate and exits non-zero when there are any; `--fix` rewrites them in place.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
formatter="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$formatter" ]; then
  echo "format: clang-format not found"
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
deviating=()
for file in "${files[@]}"; do
  if ! "$formatter" --dry-run --Werror "$file" >/dev/null 2>&1; then deviating+=("$file"); fi
done
if [ "${#deviating[@]}" -ne 0 ]; then
  printf 'format: %s deviates from .clang-format (bash scripts/check-format.sh --fix)\n' "${deviating[@]}"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
