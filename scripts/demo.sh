#!/usr/bin/env bash
# Sets up a fresh machine, builds the connector and runs the demo: an ERP and a POS database
# with generated data on the embedded engine (no server needed), then Sync products and Sync docs.
# Usage: scripts/demo.sh [FOLDER]   (default: ./demo; run it again to sync the same data again)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-demo}")"
"$root/scripts/install-deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target velkaconnector-cli
"$root/build/release/cli/velkaconnector-cli" demo "$folder"
