// velka-bench-baseline: the database work of one sync on the bare Firebird client API, for the
// benchmark to hold the connector against. Prints "rows N lines M" and exits 0, or the error
// and exits 1.
//   velka-bench-baseline products|docs ERP-DATABASE POS-DATABASE [PASSWORD]
// A database is "host/port:path" behind a server or a local path for the embedded engine.
#include "tools/benchmark/baseline_work.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char* argv[]) {
    using namespace velka::bench;
    if (argc < 4 || (std::strcmp(argv[1], "products") != 0 && std::strcmp(argv[1], "docs") != 0)) {
        std::fprintf(stderr, "usage: %s products|docs ERP-DATABASE POS-DATABASE [PASSWORD]\n", argv[0]);
        return 2;
    }
    const std::string password = argc > 4 ? argv[4] : "";
    try {
        PlainDatabase erp(argv[2], password);
        PlainDatabase pos(argv[3], password);
        const BaselineCounts counts =
            std::strcmp(argv[1], "products") == 0 ? baselineProducts(erp, pos) : baselineDocs(erp, pos);
        std::printf("rows %ld lines %ld\n", counts.rows, counts.lines);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
