#!/usr/bin/env bash
# Sets up a fresh machine, then checks everything: the format of the sources; a build with
# warnings as errors and every test (unit, embedded engine, the server started here, the window
# offscreen, the fuzz targets, the .deb built and its command-line program run from a scratch
# root); the clang-tidy profile; and the unit and embedded-engine tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --server
scripts/fbserver.sh
scripts/check-format.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"
ctest --preset ci -j2 --timeout 600
scripts/check-tidy.sh build/ci
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j2 --timeout 900
