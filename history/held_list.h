// The POS rows held back and waiting, as the sync layer keeps them in "velka_held.json" of the
// data folder: per POS table, each held ID with when it was first held and its problems. Read
// here, never written, so `status`, `held` and the window can show them without a database.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "history/run_record.h"

namespace velka::history {

struct HeldProblem {
    QString field;   // the POS field (and the ERP column it goes to)
    QString reason;  // what is wrong and what to correct
};

struct WaitingRow {
    QString table;  // "ORDERS", "CUSTOMERS", ...
    QString id;
    QDateTime since;  // first held
    std::vector<HeldProblem> problems;
};

// The held rows of `dataFolder` (with trailing "/"), oldest first; none without the file.
// Raises HistoryError naming the file when it cannot be read or is damaged.
std::vector<WaitingRow> waitingRows(const QString& dataFolder);

// The kind of run that imports (and retries) a POS table: customers and orders are "Sync docs",
// everything else "Sync products".
RunKind kindOfTable(const QString& table);

}  // namespace velka::history
