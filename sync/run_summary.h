// What a run did: per import, the rows read, created, updated and skipped (with the reason of
// each skip), and how long it took. The CLI prints it; the window logs it.
#pragma once

#include "util/fatal_error.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace velka::sync {

// A POS row that cannot be imported as it stands: it is kept aside and tried again by every
// later run until it goes through.
struct HeldRowReport {
    QString table;   // the POS table, "ORDERS"
    QString id;      // the POS row's ID
    QString field;   // the POS field (and the ERP column it goes to)
    QString reason;  // what is wrong with it and what to do
};

struct ImportSummary {
    QString name;  // "customers", "orders", "products", ...
    int read = 0;
    int created = 0;
    int updated = 0;
    int skipped = 0;
    int unchanged = 0;  // read again, the ERP already holding them as they are (or the POS unchanged since)
    // Orders of the catch-up range that their fingerprint alone showed imported as they stand:
    // not read again, so not in `read`.
    int confirmed = 0;
    // The documents ("^17") an ERP user had edited since their import whose POS order changed
    // after: rewritten from the POS, so the ERP edits are gone.
    QStringList editsReplaced;
    std::map<QString, int> skipReasons;  // reason -> count of rows not imported
    std::map<QString, int> notes;        // reason -> count of rows imported incompletely
    std::vector<HeldRowReport> held;     // one entry per problem of each held row

    void skip(const QString& reason) {
        ++skipped;
        ++skipReasons[reason];
    }
    void note(const QString& reason) { ++notes[reason]; }
    // The rows held, each once however many problems it has: read = created + updated +
    // unchanged + skipped + heldRows().
    int heldRows() const;
};

// Which database a failed run lost, so a one-shot command can end with the code for a lost
// database while a service simply tries again at its next run.
enum class LostDatabase { none, pos, erp };

struct RunSummary {
    QString run;                                     // "Sync docs" or "Sync products"
    bool ok = false;                                 // the run ended without error (its stamps were written)
    QString error;                                   // what failed, when not ok
    LostDatabase lostDatabase = LostDatabase::none;  // the connection it lost or could not make again
    bool cancelled = false;  // stopped before its end because a stop was asked for (ok is false)
    // Set when the core met a condition after which the program cannot go on (the user has been
    // told): the front end ends with this code.
    std::optional<ExitCode> fatal;
    qint64 durationMs = 0;
    std::vector<ImportSummary> imports;

    // A readable multi-line report for a terminal or a log.
    QString toText() const;
};

}  // namespace velka::sync
