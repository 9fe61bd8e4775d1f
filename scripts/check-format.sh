#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format (.clang-format) makes of it.
# With --fix, formats them in place instead. A few clang-format processes take the files in
# batches, one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
jobs=$(nproc)
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 40 clang-format -i
  exit 0
fi
status=0
out=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n 40 clang-format --dry-run -Werror 2>&1 >/dev/null) || status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Not formatted (run scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  printf 'clang-format failed:\n%s\n' "$out" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
