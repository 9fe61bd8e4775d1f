// The database work of the two syncs, sent straight through the Firebird OO API: the yardstick
// the connector's imports are measured against. Each function does, on the same data, the
// statements an import must send (the selects by code, generator requests, inserts, updates,
// deletes, each write committed on its own) and nothing else: no datasets, no settings files,
// no text rules beyond what the rows need.
//
// Both raise PlainFbError on the first database error.
#pragma once

#include "tools/benchmark/plain_fb.h"

#include <ctime>
#include <string>

namespace velka::bench {

// The local time as the engine reads a timestamp text.
inline std::string nowText() {
    const std::time_t t = std::time(nullptr);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    return buffer;
}

inline std::string num(double v) { return std::to_string(v); }

// A code: prefix and id (appended, which also keeps GCC 12's -Wrestrict false alarm away).
inline std::string prefixed(const char* prefix, const std::string& id) {
    std::string code(prefix);
    code.append(id);
    return code;
}

struct BaselineCounts {
    long rows = 0;   // POS rows imported (products + ingredients + prefixes; customers + orders)
    long lines = 0;  // document lines written (sync-docs)
};

BaselineCounts baselineProducts(PlainDatabase& erp, PlainDatabase& pos);
BaselineCounts baselineDocs(PlainDatabase& erp, PlainDatabase& pos);

}  // namespace velka::bench
