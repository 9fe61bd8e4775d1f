#!/usr/bin/env bash
# The benchmark of Sync products and Sync docs: starts the Firebird server on 127.0.0.1, builds
# an optimised velka-bench (in build/bench), runs it and prints the table. Options go to
# velka-bench, e.g.:
#   scripts/bench.sh                                            # 250,1000,4000 orders, embedded and server
#   scripts/bench.sh --sizes 20 --engines embedded --repeat 1   # a quick look
#   scripts/bench.sh --sizes 1000,16000,64000                   # time per order and memory from 1000 to 64000
#   scripts/bench.sh --sizes 1000 --engines relay               # through a relay adding 0.5 ms per round trip
# Other options: --products N (catalogue), --repeat N (default 3: the connector and the baseline
# in turn, medians and the median of the pairs' ratios count), --relay-delay-ms MS, --keep.
# The table is also kept in build/bench/benchmark.md. Exit code 3: a goal was missed.
# scripts/erp-dump.sh prints what a kept run wrote to its ERP database.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build/bench"

"$here/fbserver.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKA_BUILD_TESTS=OFF -DVELKA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target velka-bench >/dev/null

status=0
"$build/tools/benchmark/velka-bench" "$@" | tee "$build/benchmark.md" || status=$?
exit "$status"
