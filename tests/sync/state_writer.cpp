// A second process for the shared-state tests: changes the held rows or the stamps of a data
// folder the way a run of the connector does, or keeps a state file's lock until it is killed.
//   state_writer FOLDER hold TABLE FIRST_ID COUNT      holds COUNT rows, one locked change each
//   state_writer FOLDER release TABLE ID...            releases the rows in one change
//   state_writer FOLDER stamp customers|orders|products VALUE_PREFIX COUNT
//                                                      writes COUNT stamps, the last VALUE_PREFIX+COUNT
//   state_writer FOLDER keep-lock FILE_NAME            takes the lock, prints "locked", sleeps
#include "sync/held_rows.h"
#include "sync/state_file_lock.h"
#include "sync/sync_state.h"
#include "util/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <cstdio>

using namespace velka;
using namespace Qt::Literals::StringLiterals;

namespace {

int run(const QStringList& args) {
    const QString folder = args.value(1);
    const QString command = args.value(2);
    if (command == u"hold"_s) {
        sync::HeldRows held(folder);
        const int first = args.value(4).toInt();
        const int count = args.value(5).toInt();
        for (int id = first; id < first + count; ++id)
            held.hold(args.value(3), QString::number(id), {{u"NAME"_s, u"longer than its ERP column"_s}},
                      QDateTime::currentDateTime());
        return 0;
    }
    if (command == u"release"_s) {
        sync::HeldRows held(folder);
        for (const QString& id : args.mid(4)) held.release(args.value(3), id);
        held.commitReleases();
        return 0;
    }
    if (command == u"stamp"_s) {
        const sync::SyncState state(folder);
        const QString kind = args.value(3);
        const int count = args.value(5).toInt();
        for (int i = 1; i <= count; ++i) {
            const QString stamp = args.value(4) + QString::number(i);
            if (kind == u"customers"_s)
                state.setLastCustomers(stamp);
            else if (kind == u"orders"_s)
                state.setLastOrders(stamp);
            else
                state.setLastProducts(stamp);
        }
        return 0;
    }
    if (command == u"keep-lock"_s) {
        const sync::StateFileLock lock(folder + args.value(3));
        std::puts("locked");
        std::fflush(stdout);
        for (;;) QThread::sleep(60);
    }
    std::fputs("unknown command\n", stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    try {
        return run(QCoreApplication::arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorMessage(e)));
        return 1;
    }
}
