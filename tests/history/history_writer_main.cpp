// Writes COUNT finished runs into the history FILE, as fast as it can: one of the processes of
// the test of several writers on one file. Exit 0 when every record was written.
#include <QCoreApplication>
#include <cstdio>

#include "history/run_history.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 64;
    using namespace velka::history;
    try {
        RunHistory history(QString::fromLocal8Bit(argv[1]));
        const int count = QByteArray(argv[2]).toInt();
        for (int i = 0; i < count; ++i) {
            const qint64 id = history.begin(RunKind::syncDocs, RunTrigger::command, QDateTime::currentDateTimeUtc());
            history.finish(id, RunOutcome::succeeded, QDateTime::currentDateTimeUtc(),
                           {{QStringLiteral("orders"), i, i, 0, 0, {}, {}, 0, 0, 0, {}}}, {});
        }
    } catch (const velka::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
