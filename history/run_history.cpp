/*
 * Keeps the runs of the program in an SQLite file, through one named Qt connection per object.
 * Opening for writing brings the tables up to the current version; opening read-only just notes
 * the version, which then decides what can be read. A run is written in two steps, begin adding a
 * row without an end and finish adding the end, the outcome and the counts, so a run cut short
 * stays visible as a row that was never ended. When runs are read back, such a row counts as
 * running or interrupted by whether its process is still alive. Each change of rows is one write
 * transaction, and a failed statement reaches the caller as a HistoryError.
 */
#include "history/run_history.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <functional>

#include "util/private_file.h"

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

namespace {

// How long SQLite waits for a lock held by another connection before a statement fails: 10000 ms
// are 10 s.
constexpr int busyTimeoutMs = 10000;

// Times are stored as UTC text that sorts as it reads: 2026-01-15T13:05:09.042Z.
QString storedTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }
// NULL becomes an invalid time, which is how a run without an end comes back from the file.
QDateTime timeStored(const QVariant& value) {
    if (value.isNull()) return {};
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

// One step of the file's tables: a file of version `version - 1` becomes one of `version`. The
// steps only ever add, so a file stays readable by the program that wrote its older version.
struct Migration {
    int version;
    QStringList statements;
};

// The migrations in order; a new column is a new entry at the end, never an edit of one that
// shipped. Version 1 is made with IF NOT EXISTS: the first program left some files of version 1
// with user_version still 0.
const std::vector<Migration>& migrations() {
    // The entries must stay in ascending order of version: migrate walks them from the front, and
    // currentSchemaVersion takes the last one as the newest.
    static const std::vector<Migration> list{
        // 1: runs, their import counts and the reasons rows were skipped or imported incompletely.
        {1,
         {
             uR"(CREATE TABLE IF NOT EXISTS runs (
                   id INTEGER PRIMARY KEY AUTOINCREMENT,
                   kind TEXT NOT NULL,
                   triggered_by TEXT NOT NULL,
                   started TEXT NOT NULL,
                   ended TEXT,
                   outcome TEXT,
                   error TEXT,
                   pid INTEGER,
                   host TEXT,
                   process_start TEXT))"_s,
             u"CREATE INDEX IF NOT EXISTS runs_started ON runs (started)"_s,
             uR"(CREATE TABLE IF NOT EXISTS run_imports (
                   run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
                   position INTEGER NOT NULL,
                   name TEXT NOT NULL,
                   read INTEGER NOT NULL,
                   created INTEGER NOT NULL,
                   updated INTEGER NOT NULL,
                   skipped INTEGER NOT NULL,
                   PRIMARY KEY (run_id, position)))"_s,
             uR"(CREATE TABLE IF NOT EXISTS run_reasons (
                   run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
                   position INTEGER NOT NULL,
                   kind TEXT NOT NULL,
                   reason TEXT NOT NULL,
                   count INTEGER NOT NULL))"_s,
             u"CREATE INDEX IF NOT EXISTS run_reasons_run ON run_reasons (run_id)"_s,
         }},
        // 2: the unchanged, incomplete and held counts, the held rows of each run, and the states
        // the alerts last told of.
        {2,
         {
             u"ALTER TABLE run_imports ADD COLUMN unchanged INTEGER NOT NULL DEFAULT 0"_s,
             u"ALTER TABLE run_imports ADD COLUMN incomplete INTEGER NOT NULL DEFAULT 0"_s,
             u"ALTER TABLE run_imports ADD COLUMN held INTEGER NOT NULL DEFAULT 0"_s,
             uR"(CREATE TABLE IF NOT EXISTS run_held (
                   run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
                   position INTEGER NOT NULL,
                   table_name TEXT NOT NULL,
                   row_id TEXT NOT NULL,
                   field TEXT NOT NULL,
                   reason TEXT NOT NULL))"_s,
             u"CREATE INDEX IF NOT EXISTS run_held_run ON run_held (run_id)"_s,
             uR"(CREATE TABLE IF NOT EXISTS alert_states (
                   kind TEXT PRIMARY KEY,
                   state TEXT NOT NULL,
                   reason TEXT,
                   changed TEXT NOT NULL))"_s,
         }},
    };
    return list;
}

// SQLITE_CORRUPT and SQLITE_NOTADB: the file is not (or no longer) an SQLite database.
bool isDamage(const QSqlError& error) {
    // The driver gives the code as text, so it is compared as text.
    const QString code = error.nativeErrorCode();
    return code == u"11"_s || code == u"26"_s;
}

// The history tells when the user worked and what failed: like the other files of the data
// folder it is its owner's alone. SQLite gives its journal files the mode of the database, so a
// file made 0600 before SQLite opens it keeps them private too; the journals of a file made by
// an older program are tightened as well.
constexpr QFileDevice::Permissions kOthersOrGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

// Has to run before SQLite opens the file, so that a new database is already private when its
// journals are made.
void makeOwnerOnly(const QString& file) {
    const QString format =
        u"The run history %1 cannot be created: %2. Runs go on; check that the folder exists and that this "
        "user may write in it."_s;
    // An existing file is never opened here: closing any descriptor of a file drops every lock
    // this process holds on it, SQLite's own included, so an open and close beside a live
    // connection of this process could let another process write under that connection. Its
    // mode is set by name instead. A file that does not exist yet has no connection to disturb.
    if (!QFileInfo::exists(file)) {
        // A FileError is turned into a HistoryError, so callers of the history have one type to
        // catch.
        try {
            PrivateFile::openForAppend(file, format);
        } catch (const FileError& e) {
            throw HistoryError(e.message());
        }
        return;
    }
    // The journals exist only at times, and isFile passes over those that are missing. A symbolic
    // link is left alone because setPermissions would change the file it points to. Only the bits
    // of group and others are taken away: 0644 becomes 0600, while 0400 stays as it is.
    for (const QString& path : {file, file + u"-wal"_s, file + u"-shm"_s}) {
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && info.permissions().testAnyFlags(kOthersOrGroup))
            QFile::setPermissions(path, info.permissions() & ~kOthersOrGroup);
    }
}

QString nextConnectionName() {
    // Qt keeps connections by name for the whole process, and adding a name a second time replaces
    // the first connection. The counter gives each object its own name, "velka_history_1" being
    // the first; it is atomic so that two threads cannot draw the same number.
    static std::atomic<int> serial{0};
    return u"velka_history_%1"_s.arg(++serial);
}

}  // namespace

// The name is appended without a separator, so `folder` must end with one: "data/" gives
// "data/velka_history.db".
QString RunHistory::fileIn(const QString& folder) { return folder + u"velka_history.db"_s; }

// Either leaves an open connection with version_ set, or removes the connection again and throws.
RunHistory::RunHistory(const QString& file, Access access, ProcessIdentity self)
    : file_(file), connection_(nextConnectionName()), self_(std::move(self)) {
    try {
        // The handle lives inside the try block on purpose: it is gone before the catch below
        // calls removeDatabase, which needs a connection that no handle or query still uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection_);
        if (!db.isValid())
            fail(u"cannot be opened"_s, u"the SQLite driver of Qt is missing (Debian package libqt6sql6-sqlite)"_s);
        // Checked ahead of the open so that the message names the real cause; a read-only open
        // does not create the file.
        if (access == Access::readOnly && !QFileInfo::exists(file))
            fail(u"cannot be read"_s, u"there is no such file"_s);
        if (access == Access::readWrite) makeOwnerOnly(file);
        db.setDatabaseName(file);
        // Connection options take effect when the connection is opened, so they are set before
        // open.
        QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs);
        if (access == Access::readOnly) options += u";QSQLITE_OPEN_READONLY"_s;
        db.setConnectOptions(options);
        if (!db.open()) fail(u"cannot be opened"_s, db.lastError().text());
        if (access == Access::readWrite) {
            // WAL lets readers and one writer at a time work side by side; FULL makes every
            // finished record survive a power cut, at one sync per record.
            exec(u"PRAGMA journal_mode = WAL"_s);
            exec(u"PRAGMA synchronous = FULL"_s);
            // SQLite leaves foreign keys off unless each connection asks for them, and ignores the
            // request inside a transaction, so it stands before BEGIN. Without it the ON DELETE
            // CASCADE of the tables would do nothing, and prune would leave behind the counts,
            // reasons and held rows of deleted runs.
            exec(u"PRAGMA foreign_keys = ON"_s);
            // Takes the write lock before the version is read. If two programs open an old file
            // together, the second waits, then reads the version the first has written and finds
            // nothing left to do.
            exec(u"BEGIN IMMEDIATE"_s);
            try {
                migrate();
                exec(u"COMMIT"_s);
            } catch (...) {
                // Takes back the steps already made together with user_version, which is part of
                // the transaction too. The result is not looked at, so the first error is the one
                // the caller sees.
                QSqlQuery(db).exec(u"ROLLBACK"_s);
                throw;
            }
        } else {
            // A read-only file is not migrated, so version_ may be lower than the current one, or
            // higher; the reading methods test it before they use what version 2 added.
            version_ = readVersion();
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // removed here. The `false` keeps database() from opening it again just to close it.
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

RunHistory::~RunHistory() {
    // The handle returned here is a temporary that ends with this statement, so none of it is left
    // when removeDatabase runs.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

// Always throws. Callers count on this and go on after the call as if the statement had worked, so
// it must never return.
void RunHistory::fail(const QString& what, const QString& cause) const {
    throw HistoryError(
        u"The run history %1 %2: %3. Runs go on; check that the folder exists and that this user "
        "may write in it."_s.arg(file_, what, cause.trimmed()));
}

// A file that SQLite has just made answers 0, which lets migrate run all the steps.
int RunHistory::readVersion() const {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(u"PRAGMA user_version"_s)) failOn(query.lastError(), u"cannot be read"_s);
    if (!query.next()) fail(u"cannot be read"_s, query.lastError().text());
    return query.value(0).toInt();
}

int RunHistory::currentSchemaVersion() { return migrations().back().version; }

// Runs inside the transaction the constructor has begun, so a failing step leaves the file at the
// version it had.
void RunHistory::migrate() {
    version_ = readVersion();
    // A newer program's file is left as it is: this program cannot know what its tables promise.
    if (version_ > currentSchemaVersion())
        throw HistoryError(
            u"The run history %1 was written by a newer version of the connector (its tables are of version %2, "
            "this program knows up to %3). It is left as it is: update the connector, or move the file away to "
            "start a new history."_s.arg(file_)
                .arg(version_)
                .arg(currentSchemaVersion()));
    // A file of version 1 skips the first entry and runs the second; one of version 0 runs both.
    // Skipping matters because ADD COLUMN fails on a column that is already there.
    for (const Migration& migration : migrations()) {
        if (migration.version <= version_) continue;
        for (const QString& statement : migration.statements) exec(statement);
        exec(u"PRAGMA user_version = %1"_s.arg(migration.version));
        version_ = migration.version;
    }
}

// For fixed statements without values to bind; data goes through prepared queries instead.
void RunHistory::exec(const QString& sql) const {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(sql)) failOn(query.lastError(), u"cannot be written"_s);
}

// Damage gets its own message because checking the folder and its rights, as the general one
// advises, would not help there. Like fail, it does not return.
void RunHistory::failOn(const QSqlError& error, const QString& what) const {
    if (isDamage(error))
        throw HistoryError(
            u"The run history %1 is damaged: %2. It is left as it is: move it away (the next run starts a new "
            "history) or restore it from a backup."_s.arg(file_, error.text().trimmed()));
    fail(what, error.text());
}

namespace {

// Runs `body` in one write transaction (taken at once, so two writers queue instead of failing).
template <typename Body>
void writing(const QString& connection, Body body, const std::function<void(const QString&)>& fail) {
    // `fail` must throw. If it returned after a failed BEGIN, the body would write outside a
    // transaction, each statement being kept on its own.
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery begin(db);
    if (!begin.exec(u"BEGIN IMMEDIATE"_s)) fail(begin.lastError().text());
    // BEGIN stays outside the try, since there is nothing to roll back when it fails. COMMIT stays
    // inside, because a failed one can leave the transaction open, and the next BEGIN on this
    // connection would then be refused.
    try {
        body(db);
        QSqlQuery commit(db);
        if (!commit.exec(u"COMMIT"_s)) fail(commit.lastError().text());
    } catch (...) {
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        throw;
    }
}

// Executes a prepared query with the values bound so far. The next addBindValue after it starts
// again at the first placeholder, which lets finish use one query for many rows.
void run(QSqlQuery& query, const std::function<void(const QString&)>& fail) {
    if (!query.exec()) fail(query.lastError().text());
}

}  // namespace

// Commits the row at once, with `ended` and `outcome` left NULL, so other programs can see the run
// while it goes on. The process id, host and start tag stored with it let a later reader judge
// whether the writer still lives. The caller hands the returned id to finish.
qint64 RunHistory::begin(RunKind kind, RunTrigger trigger, const QDateTime& started) {
    const auto failed = [this](const QString& cause) { fail(u"cannot be written"_s, cause); };
    qint64 id = 0;
    writing(
        connection_,
        [&](QSqlDatabase& db) {
            QSqlQuery insert(db);
            insert.prepare(
                u"INSERT INTO runs (kind, triggered_by, started, pid, host, process_start) "
                "VALUES (?, ?, ?, ?, ?, ?)"_s);
            insert.addBindValue(nameOf(kind));
            insert.addBindValue(nameOf(trigger));
            insert.addBindValue(storedTime(started));
            insert.addBindValue(self_.pid);
            insert.addBindValue(self_.host);
            insert.addBindValue(self_.startTag);
            run(insert, failed);
            id = insert.lastInsertId().toLongLong();
        },
        failed);
    return id;
}

// Writes the end, the counts, the held rows and the reasons together or not at all; after a
// failure the run still reads as not ended. It is meant to be called once per run: a second call
// with imports breaks the primary key of run_imports and is rolled back whole.
void RunHistory::finish(qint64 id, RunOutcome outcome, const QDateTime& ended, const std::vector<ImportCounts>& imports,
                        const QString& error) {
    const auto failed = [this](const QString& cause) { fail(u"cannot be written"_s, cause); };
    writing(
        connection_,
        [&](QSqlDatabase& db) {
            QSqlQuery update(db);
            update.prepare(u"UPDATE runs SET ended = ?, outcome = ?, error = ? WHERE id = ?"_s);
            update.addBindValue(storedTime(ended));
            update.addBindValue(nameOf(outcome));
            update.addBindValue(error.isEmpty() ? QVariant() : QVariant(error));
            update.addBindValue(id);
            run(update, failed);

            QSqlQuery counts(db);
            counts.prepare(
                u"INSERT INTO run_imports (run_id, position, name, read, created, updated, skipped, unchanged, "
                "incomplete, held) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
            QSqlQuery held(db);
            held.prepare(
                u"INSERT INTO run_held (run_id, position, table_name, row_id, field, reason) "
                "VALUES (?, ?, ?, ?, ?, ?)"_s);
            QSqlQuery reasons(db);
            reasons.prepare(
                u"INSERT INTO run_reasons (run_id, position, kind, reason, count) VALUES (?, ?, ?, ?, ?)"_s);
            // The position, counted from 0, ties the held rows and reasons to their import. When
            // reading, runs uses it as an index into the imports, so the numbers must have no
            // gaps.
            for (int position = 0; position < static_cast<int>(imports.size()); ++position) {
                const ImportCounts& import = imports[static_cast<size_t>(position)];
                // The values are bound by place, so their order must match the column list of the
                // INSERT above.
                for (const QVariant& value :
                     {QVariant(id), QVariant(position), QVariant(import.name), QVariant(import.read),
                      QVariant(import.created), QVariant(import.updated), QVariant(import.skipped),
                      QVariant(import.unchanged), QVariant(import.incomplete), QVariant(import.held)})
                    counts.addBindValue(value);
                run(counts, failed);
                for (const HeldRowEntry& row : import.heldRows) {
                    for (const QVariant& value : {QVariant(id), QVariant(position), QVariant(row.table),
                                                  QVariant(row.id), QVariant(row.field), QVariant(row.reason)})
                        held.addBindValue(value);
                    run(held, failed);
                }
                // The three lists share one table and are told apart by `kind`; runs looks for the
                // same words when it reads them.
                auto addReasons = [&](const QString& kind, const std::map<QString, int>& list) {
                    for (const auto& [reason, count] : list) {
                        for (const QVariant& value :
                             {QVariant(id), QVariant(position), QVariant(kind), QVariant(reason), QVariant(count)})
                            reasons.addBindValue(value);
                        run(reasons, failed);
                    }
                };
                addReasons(u"skipped"_s, import.skipReasons);
                addReasons(u"incomplete"_s, import.incompleteReasons);
                // The map drops repeated documents: a, b, a is stored as one row for a and one for
                // b. The 1 only fills the count column and is not read back.
                std::map<QString, int> replaced;
                for (const QString& document : import.editsReplaced) replaced[document] = 1;
                addReasons(u"edits_replaced"_s, replaced);
            }
        },
        failed);
}

// Start and end are the same moment, so the run lasts 0 ms. The reason goes into the error column,
// and there are no imports.
void RunHistory::recordRefused(RunKind kind, RunTrigger trigger, const QDateTime& when, const QString& reason) {
    const qint64 id = begin(kind, trigger, when);
    finish(id, RunOutcome::refused, when, {}, reason);
}

// The two limits work one after the other in one transaction, and a limit of 0 or less is off. The
// rows that belong to a deleted run go with it through the cascade.
void RunHistory::prune(const Retention& retention, const QDateTime& now) {
    const auto failed = [this](const QString& cause) { fail(u"cannot be written"_s, cause); };
    writing(
        connection_,
        [&](QSqlDatabase& db) {
            if (retention.days > 0) {
                QSqlQuery old(db);
                // Comparing text is enough because stored times share one UTC format that sorts by
                // time. With 30 days and now at noon on 31 January, runs from before noon on 1
                // January go; one from exactly noon stays.
                old.prepare(u"DELETE FROM runs WHERE started < ?"_s);
                old.addBindValue(storedTime(now.addDays(-retention.days)));
                run(old, failed);
            }
            if (retention.runs > 0) {
                QSqlQuery surplus(db);
                // Keeps the newest runs, the higher id winning between equal starts. With a limit
                // of 2 and runs 5, 6 and 7 started in that order, 7 and 6 stay and 5 goes.
                surplus.prepare(
                    u"DELETE FROM runs WHERE id NOT IN "
                    "(SELECT id FROM runs ORDER BY started DESC, id DESC LIMIT ?)"_s);
                surplus.addBindValue(retention.runs);
                run(surplus, failed);
            }
        },
        failed);
}

// Reads in two passes: first the runs that match, newest first, then the imports, held rows and
// reasons of each one kept. Runs dropped in the first pass cost no further queries.
std::vector<RunRecord> RunHistory::runs(const RunQuery& request) const {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString sql =
        u"SELECT id, kind, triggered_by, started, ended, outcome, error, pid, host, process_start "
        "FROM runs"_s;
    QStringList where;
    if (request.kind) where << u"kind = ?"_s;
    if (request.only == RunQuery::Only::succeeded) where << u"outcome = 'succeeded'"_s;
    // A missing outcome can mean a run in progress or an interrupted one. SQL cannot tell which,
    // so both are fetched and isProblem sorts them out below.
    if (request.only == RunQuery::Only::problems) where << u"(outcome IS NULL OR outcome = 'failed')"_s;
    if (!where.isEmpty()) sql += u" WHERE "_s + where.join(u" AND "_s);
    sql += u" ORDER BY started DESC, id DESC"_s;
    // Problems are told apart from runs in progress only here, so their limit is applied below.
    const bool problemsOnly = request.only == RunQuery::Only::problems;
    // With a limit of 1, a newest run still in progress and a failed one before it, a LIMIT here
    // would fetch only the first and the problem would be missed.
    if (request.last > 0 && !problemsOnly) sql += u" LIMIT %1"_s.arg(request.last);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    // The placeholder is in the text only when a kind was asked for, so the binding has the same
    // condition.
    if (request.kind) query.addBindValue(nameOf(*request.kind));
    if (!query.exec()) fail(u"cannot be read"_s, query.lastError().text());

    std::vector<RunRecord> records;
    while (query.next()) {
        RunRecord r;
        r.id = query.value(0).toLongLong();
        const auto kind = runKindNamed(query.value(1).toString());
        const auto trigger = runTriggerNamed(query.value(2).toString());
        if (!kind || !trigger) continue;  // written by a newer program: not ours to show
        r.kind = *kind;
        r.trigger = *trigger;
        r.started = timeStored(query.value(3));
        r.ended = timeStored(query.value(4));
        const QString outcome = query.value(5).toString();
        r.error = query.value(6).toString();
        r.pid = query.value(7).toLongLong();
        r.host = query.value(8).toString();
        // The state of a run without an end is not stored but worked out at each reading, so the
        // same row can read as running now and as interrupted later.
        if (!r.finished()) {
            const ProcessIdentity writer{r.pid, r.host, query.value(9).toString()};
            r.outcome = writer.isAlive() ? RunOutcome::running : RunOutcome::interrupted;
        } else if (outcome == u"succeeded"_s) {
            r.outcome = RunOutcome::succeeded;
        } else if (outcome == u"refused"_s) {
            r.outcome = RunOutcome::refused;
        } else if (outcome == u"stopped"_s) {
            r.outcome = RunOutcome::stopped;
        } else {
            // Takes in "failed" and any outcome text not known here, so an ended run with an
            // unknown outcome is still shown.
            r.outcome = RunOutcome::failed;
        }
        if (problemsOnly && !r.isProblem()) continue;
        records.push_back(std::move(r));
        if (problemsOnly && request.last > 0 && static_cast<int>(records.size()) == request.last) break;
    }

    // A file of version 1 (opened read-only by this program) has no unchanged, incomplete and held
    // counts and no held rows: they read as 0.
    const bool hasHeldCounts = version_ >= 2;
    QSqlQuery imports(db);
    // The three zeros hold the places of the columns version 1 lacks, so the loop below reads the
    // same column numbers from either query.
    imports.prepare(hasHeldCounts
                        ? u"SELECT position, name, read, created, updated, skipped, unchanged, incomplete, held "
                          "FROM run_imports WHERE run_id = ? ORDER BY position"_s
                        : u"SELECT position, name, read, created, updated, skipped, 0, 0, 0 "
                          "FROM run_imports WHERE run_id = ? ORDER BY position"_s);
    QSqlQuery held(db);
    // Prepared only where the table exists; version 1 has no run_held. Ordering by rowid gives the
    // rows back in the order finish inserted them.
    if (hasHeldCounts)
        held.prepare(
            u"SELECT position, table_name, row_id, field, reason FROM run_held WHERE run_id = ? ORDER BY rowid"_s);
    QSqlQuery reasons(db);
    reasons.prepare(u"SELECT position, kind, reason, count FROM run_reasons WHERE run_id = ?"_s);
    for (RunRecord& r : records) {
        imports.addBindValue(r.id);
        if (!imports.exec()) fail(u"cannot be read"_s, imports.lastError().text());
        // The rows come sorted by position, so the index in r.imports equals the stored position,
        // which the two loops below depend on.
        while (imports.next()) {
            ImportCounts counts;
            counts.name = imports.value(1).toString();
            counts.read = imports.value(2).toInt();
            counts.created = imports.value(3).toInt();
            counts.updated = imports.value(4).toInt();
            counts.skipped = imports.value(5).toInt();
            counts.unchanged = imports.value(6).toInt();
            counts.incomplete = imports.value(7).toInt();
            counts.held = imports.value(8).toInt();
            r.imports.push_back(std::move(counts));
        }
        if (hasHeldCounts) {
            held.addBindValue(r.id);
            if (!held.exec()) fail(u"cannot be read"_s, held.lastError().text());
            while (held.next()) {
                const auto position = static_cast<size_t>(held.value(0).toInt());
                // Passes over a row whose import is not there instead of indexing past the end. A
                // negative position turns into a very large size_t and is caught by the same test.
                if (position >= r.imports.size()) continue;
                r.imports[position].heldRows.push_back({held.value(1).toString(), held.value(2).toString(),
                                                        held.value(3).toString(), held.value(4).toString()});
            }
        }
        reasons.addBindValue(r.id);
        if (!reasons.exec()) fail(u"cannot be read"_s, reasons.lastError().text());
        while (reasons.next()) {
            const auto position = static_cast<size_t>(reasons.value(0).toInt());
            if (position >= r.imports.size()) continue;
            ImportCounts& counts = r.imports[position];
            const QString kind = reasons.value(1).toString();
            if (kind == u"edits_replaced"_s) {
                counts.editsReplaced << reasons.value(2).toString();
                continue;
            }
            // Any kind other than "skipped" lands among the incomplete reasons, "edits_replaced"
            // having been dealt with above.
            auto& list = kind == u"skipped"_s ? counts.skipReasons : counts.incompleteReasons;
            list[reasons.value(2).toString()] = reasons.value(3).toInt();
        }
    }
    return records;
}

// A file of version 1 has no alert_states table and gives an empty map, the same as a file where
// no state was recorded yet. Rows of a kind unknown here are left out.
std::map<RunKind, AlertedState> RunHistory::alertedStates() const {
    std::map<RunKind, AlertedState> states;
    if (version_ < 2) return states;
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(u"SELECT kind, state, reason, changed FROM alert_states"_s))
        fail(u"cannot be read"_s, query.lastError().text());
    while (query.next())
        if (const auto kind = runKindNamed(query.value(0).toString()))
            states[*kind] = {query.value(1).toString(), query.value(2).toString(), timeStored(query.value(3))};
    return states;
}

// Returns true only when the stored state became a different one. The comparison and the write
// share one write transaction, so when two programs report the same change, one gets true and the
// other false. Only `state` is compared: a new reason or time under the same state is not stored.
bool RunHistory::changeAlertedState(RunKind kind, const AlertedState& state) {
    const auto failed = [this](const QString& cause) { fail(u"cannot be written"_s, cause); };
    bool changed = false;
    writing(
        connection_,
        [&](QSqlDatabase& db) {
            QSqlQuery current(db);
            current.prepare(u"SELECT state FROM alert_states WHERE kind = ?"_s);
            current.addBindValue(nameOf(kind));
            run(current, failed);
            // A kind without a row reads as a null string, so its first non-empty state counts as
            // a change.
            const QString before = current.next() ? current.value(0).toString() : QString();
            // Ends the SELECT, so it is no longer active when the same table is written and the
            // transaction commits.
            current.finish();
            // Leaves only the lambda; the transaction is then committed with nothing in it, and
            // `changed` stays false.
            if (before == state.state) return;
            QSqlQuery upsert(db);
            // The kind is the primary key, so REPLACE swaps the old row for the new one and a kind
            // keeps a single row.
            upsert.prepare(u"INSERT OR REPLACE INTO alert_states (kind, state, reason, changed) VALUES (?, ?, ?, ?)"_s);
            upsert.addBindValue(nameOf(kind));
            upsert.addBindValue(state.state);
            upsert.addBindValue(state.reason);
            upsert.addBindValue(storedTime(state.changed));
            run(upsert, failed);
            changed = true;
        },
        failed);
    return changed;
}

}  // namespace velka::history
