#!/usr/bin/env bash
# Checks that the tracked C and C++ sources are laid out as .clang-format says (clang-format
# --dry-run -Werror) and prints each place that is not; exits non-zero when there is one.
# With --fix it formats them in place instead. CLANG_FORMAT names another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
if [ "${1:-}" = --fix ]; then
    exec "$formatter" -i "${files[@]}"
fi
"$formatter" --dry-run -Werror "${files[@]}"
echo "All ${#files[@]} sources are formatted."
