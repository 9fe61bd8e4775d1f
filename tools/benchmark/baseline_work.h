// The database work of the two syncs, sent straight through the Firebird OO API: the yardstick
// the connector's imports are measured against. Each function does, on the same data, the
// statements an import must send (the selects by code, generator requests, inserts, updates,
// deletes, each write committed on its own) and nothing else: no datasets, no settings files,
// no text rules beyond what the rows need.
//
// Both raise PlainFbError on the first database error.
#pragma once

#include "tools/benchmark/plain_fb.h"

namespace velka::bench {

struct BaselineCounts {
    long rows = 0;   // POS rows imported (products + ingredients + prefixes; customers + orders)
    long lines = 0;  // document lines written (sync-docs)
};

BaselineCounts baselineProducts(PlainDatabase& erp, PlainDatabase& pos);
BaselineCounts baselineDocs(PlainDatabase& erp, PlainDatabase& pos);

}  // namespace velka::bench
