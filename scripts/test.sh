#!/usr/bin/env bash
# Sets up a fresh machine, builds everything with warnings as errors and runs every test:
# unit tests, the embedded-engine tests and the server tests (the server is started here).
# The packaging test builds the .deb (build/ci/tests/packaging/scratch/out/) and runs the
# command-line program installed from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --server
scripts/fbserver.sh
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$(nproc)"
ctest --preset ci -j2 --timeout 600
