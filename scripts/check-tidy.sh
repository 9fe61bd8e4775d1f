#!/usr/bin/env bash
# Runs the clang-tidy profile of .clang-tidy over the sources of the core and the programs,
# with the compile commands of a build (default build/ci). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
[ -f "$build/compile_commands.json" ] || { echo "No $build/compile_commands.json: configure that build first." >&2; exit 2; }
mapfile -t files < <(git ls-files 'util/*.cpp' 'log/*.cpp' 'db/*.cpp' 'schema/*.cpp' 'pos/*.cpp' \
                                  'erp/*.cpp' 'sync/*.cpp' 'history/*.cpp' 'monitor/*.cpp' 'cli/*.cpp' 'app/*.cpp' |
                     grep -v -e '_windows\.cpp$' -e '/windows_[a-z_]*\.cpp$')  # the Windows side is not in a Linux build
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet 2> >(grep -v 'warnings generated' >&2)
echo "tidy: ${#files[@]} files pass"
