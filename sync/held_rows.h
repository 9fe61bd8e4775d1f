// The POS rows held back because they could not be imported as they stood, kept in
// "velka_held.json" in the program folder: per POS table, each held ID with the problems found
// and when it was first held. Every later run tries them again, also once the stamps have moved
// past them, and releases each one that goes through. The file is rewritten (atomically) at
// every change, so a restart or a crash keeps the list. Several processes may share the folder
// (the window and `watch`, a "Sync docs" beside a "Sync products"): each change takes the
// file's lock, reads the file again and applies only this object's hold or releases, so rows
// another process held or released meanwhile are kept as it left them.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "sync/row_checks.h"

namespace velka::sync {

class HeldRows {
public:
    // Reads the file when there is one. Raises velka::FileError when it cannot be read or is not
    // in this file's form (the message names the file).
    // readOnly (a dry run): holds and releases change the list in memory only.
    enum class Writes { write, readOnly };
    explicit HeldRows(const QString& dataFolder, Writes writes = Writes::write);

    static QString fileIn(const QString& dataFolder);

    // The held IDs of a POS table ("CUSTOMERS", "ORDERS", "KINDS", ...), oldest first, as the
    // file stood when it was read last (at the start, then at each change this object made).
    QStringList ids(const QString& table) const;
    bool isHeld(const QString& table, const QString& id) const;

    // Records (or renews) a held row. Raises velka::FileError when the file cannot be locked,
    // read again (damaged meanwhile: it is left as it is) or written.
    void hold(const QString& table, const QString& id, const RowProblems& problems, const QDateTime& when);
    // Forgets a row that went through or no longer exists; nothing when it was not held. The
    // release is only noted: commitReleases() writes it once the rows that went through are
    // committed, so a batch undone after the row went in leaves it held (and retried), not lost.
    void release(const QString& table, const QString& id);
    // Writes the noted releases. Raises velka::FileError as hold() does.
    void commitReleases();

private:
    // Applies `change` to the file as it stands now, under its lock, and keeps the result as
    // this object's view; in memory only for a read-only list.
    template <class Change>
    void changeFile(Change&& change);

    QString file_;
    Writes writes_ = Writes::write;
    QJsonObject tables_;  // table -> { id -> { "since", "problems": [{ "field", "reason" }] } }
    std::vector<std::pair<QString, QString>> pendingReleases_;  // table, id
};

struct ImportSummary;

// Holds a row: kept in `held` and named in the run's summary with each of its problems.
void holdRow(HeldRows& held, ImportSummary& summary, const QString& table, const QString& id,
             const RowProblems& problems, const QDateTime& when);

}  // namespace velka::sync
