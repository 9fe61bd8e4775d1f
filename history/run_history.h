// The run history: an SQLite file ("velka_history.db" in the data folder) with one record per
// run, readable with any SQLite tool. A record is inserted when a run starts and completed when
// it ends, so a run that never ended (a crash, a kill) stays visible as interrupted. Several
// processes may write one file at the same time: the file is in WAL mode, writers wait for each
// other (busy timeout) and every write is one short transaction.
//
// A RunHistory owns its database connection and must be used on the thread that made it.
// Every call raises HistoryError naming the file and the cause when the file cannot be opened,
// created, read or written; the history never holds a password.
#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "history/process_identity.h"
#include "history/run_record.h"
#include "util/errors.h"

class QSqlError;

namespace velka::history {

class HistoryError : public Error {
public:
    explicit HistoryError(QString message) : Error(QStringLiteral("EHistoryError"), std::move(message)) {}
};

// How much history is kept: records older than `days` go, and beyond the newest `runs` records
// the older ones go. 0 turns that limit off.
struct Retention {
    int days = 90;
    int runs = 10000;
};

struct RunQuery {
    enum class Only { all, problems, succeeded };  // problems: failed and interrupted runs
    int last = 20;                                 // at most this many, newest first; 0: all
    Only only = Only::all;
    std::optional<RunKind> kind = std::nullopt;
};

// The state of a kind the alerts last told of ("ok", "failing", ...), kept so that several
// processes on one folder alert once per change, not once each.
struct AlertedState {
    QString state;
    QString reason;
    QDateTime changed;  // UTC
};

class RunHistory {
public:
    enum class Access { readWrite, readOnly };

    // The history file of a data folder (`folder` ends with "/").
    static QString fileIn(const QString& folder);

    // The version of the tables this program makes (PRAGMA user_version of the file).
    static int currentSchemaVersion();

    // Opens `file`; read-write creates it (readable by its owner only) and its tables when
    // missing, and brings the tables of an older file up to the current version in one
    // transaction. Raises HistoryError naming the file when it cannot be opened, is damaged or
    // was written by a newer program; such a file is never replaced. Read-only reads a file of
    // any version as it is (versions only add columns and tables).
    explicit RunHistory(const QString& file, Access access = Access::readWrite,
                        ProcessIdentity self = ProcessIdentity::current());
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    const QString& file() const { return file_; }

    // Inserts the record of a run that starts now; returns its id.
    qint64 begin(RunKind kind, RunTrigger trigger, const QDateTime& started);
    // Completes the record `id` with its end, outcome (succeeded, failed or stopped), counts and error.
    void finish(qint64 id, RunOutcome outcome, const QDateTime& ended, const std::vector<ImportCounts>& imports,
                const QString& error);
    // A run that was asked for and not started, because another run was in progress.
    void recordRefused(RunKind kind, RunTrigger trigger, const QDateTime& when, const QString& reason);
    // Deletes what `retention` no longer keeps, judged at `now`. Records of runs in progress stay.
    void prune(const Retention& retention, const QDateTime& now);

    // Records newest first; those without an end say running or interrupted.
    std::vector<RunRecord> runs(const RunQuery& query) const;

    // The states last alerted, per kind; none for a kind never alerted.
    std::map<RunKind, AlertedState> alertedStates() const;
    // Stores `state` for `kind` unless it is already the stored one; true when it changed. One
    // transaction: of two processes that see the same change, one alone gets true.
    bool changeAlertedState(RunKind kind, const AlertedState& state);

private:
    void exec(const QString& sql) const;
    int readVersion() const;
    void migrate();
    // Raises the damage of the file when `error` says it is not a database, else fail(what, ...).
    [[noreturn]] void failOn(const QSqlError& error, const QString& what) const;
    [[noreturn]] void fail(const QString& what, const QString& cause) const;

    QString file_;
    QString connection_;
    ProcessIdentity self_;
    int version_ = 0;  // of the file's tables (PRAGMA user_version)
};

}  // namespace velka::history
