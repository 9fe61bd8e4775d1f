#!/usr/bin/env bash
# Sets up a fresh machine, then checks the tree: the format of the sources; a build with
# warnings as errors and every test (unit, embedded engine, the server started here, the window
# offscreen and on Xvfb, the fuzz targets, the .deb built and its command-line program run from
# a scratch root). The heavier gates of CI (clang-tidy, the sanitizer build and its tests,
# lintian) are scripts/ci-gates.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --server
scripts/fbserver.sh
scripts/check-format.sh
scripts/check-layers.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"
ctest --preset ci -j2 --timeout 600
