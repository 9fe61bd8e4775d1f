#!/usr/bin/env bash
# The heavier gates of CI, after scripts/test.sh (whose ci build they use): the clang-tidy
# profile over the sources; the .deb checked again, now with lintian; and the unit and
# embedded-engine tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --server --gates
[ -f build/ci/compile_commands.json ] || cmake --preset ci >/dev/null
scripts/check-tidy.sh build/ci
ctest --preset ci -L packaging --timeout 600
cmake --preset asan >/dev/null
# Only the programs of the tests it runs (unit and db): not the window and the server tests.
read -ra targets < build/asan/sanitized-test-targets.txt
cmake --build --preset asan -j"$(nproc)" --target "${targets[@]}"
ctest --preset asan -j2 --timeout 900
