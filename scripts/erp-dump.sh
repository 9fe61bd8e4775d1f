#!/usr/bin/env bash
# What the imports wrote to an ERP database, column by column (the `modified` stamps left out,
# one line per row, the rows of each table sorted), for comparing two builds on the same POS:
#   scripts/bench.sh --sizes 1000 --engines embedded --repeat 1 --keep
#   scripts/erp-dump.sh /tmp/velka-bench/1000-embedded/bench-1000-embedded-erp.fdb > before.txt
#   ... the other build, the same two commands ... > after.txt
#   diff before.txt after.txt
# A database on the server: 127.0.0.1/3050:/tmp/velka-server-db/NAME.fdb (--password TEXT, or
# the server package's SYSDBA password). --dump-tables LIST names other tables.
# Uses the velka-bench that scripts/bench.sh built (build/bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bench="$root/build/bench/tools/benchmark/velka-bench"
if [[ $# -lt 1 ]]; then
  echo "usage: scripts/erp-dump.sh DATABASE [--password TEXT] [--dump-tables LIST]" >&2
  exit 2
fi
if [[ ! -x "$bench" ]]; then
  echo "error: $bench is missing: run scripts/bench.sh once to build it." >&2
  exit 1
fi
database=$1
shift
exec "$bench" --dump-erp "$database" "$@"
