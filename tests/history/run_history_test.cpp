/*
 * Runs the history store against real SQLite files in scratch folders, from recording a run to
 * querying, pruning and migrating. A run is begun, which yields an id, and finished under that id;
 * one that is never finished gets its outcome from whether its process still lives. Many tests
 * read back through a second RunHistory, so what they compare comes from the file and not from the
 * writer's memory. Small SQL helpers prepare and inspect files behind the store's back, for old
 * schemas and exact column values.
 */
#include "history/run_history.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/support/scratch_dir.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// The identity of a process that has ended: the id of a child that ran and was reaped.
ProcessIdentity endedProcess() {
    // The host is this machine's own, so the identity differs from the current process in its id
    // and its last field. QProcess reports an id of 0 when no program is running, and 999999 is
    // used then.
    QProcess child;
    child.start(u"true"_s, {});
    child.waitForFinished();
    return {child.processId() ? child.processId() : 999999, ProcessIdentity::current().host, u"gone"_s};
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own.
class RunHistoryTest : public ::testing::Test {
protected:
    // Only computes the path. The file comes into being when a RunHistory opens it for writing, or
    // when a test writes it by hand.
    QString file() const { return RunHistory::fileIn(dir.path()); }
    ScratchDir dir;
};

// Stores one succeeded, one failed and one refused run, then reads them newest first, so index 0
// is the last one recorded.
TEST_F(RunHistoryTest, ARunKeepsItsCountsReasonsAndErrorAndRunsComeNewestFirst) {
    RunHistory history(file());
    const ImportCounts customers{u"customers"_s, 3, 1, 1, 1, {{u"no name"_s, 1}}, {}, 0, 0, 0, {}};
    // Orders read again unchanged and held ones, with the held rows (two problems of one row).
    const ImportCounts orders{u"orders"_s,
                              9,
                              4,
                              0,
                              1,
                              {{u"no lines"_s, 1}},
                              {{u"no customer"_s, 2}},
                              2,
                              2,
                              2,
                              {{u"ORDERS"_s, u"12"_s, u"ODATE"_s, u"no date: enter it in the POS"_s},
                               {u"ORDERS"_s, u"12"_s, u"CUSTCODE"_s, u"no customer code"_s},
                               {u"ORDERS"_s, u"15"_s, u"COMMENTS"_s, u"too long: shorten it"_s}}};
    const qint64 first = history.begin(RunKind::syncDocs, RunTrigger::timer, t0);
    history.finish(first, RunOutcome::succeeded, t0.addSecs(2), {customers, orders}, {});
    const qint64 second = history.begin(RunKind::syncProducts, RunTrigger::button, t0.addSecs(60));
    history.finish(second, RunOutcome::failed, t0.addSecs(61), {}, u"Η βάση POS δεν απαντά"_s);
    // A refused run is recorded in one call, without begin and finish, since it never started
    // working.
    history.recordRefused(RunKind::syncDocs, RunTrigger::watch, t0.addSecs(62), u"another run"_s);

    // `last = 0` lifts the limit on the number of runs. The reader is a second, read-only
    // connection, opened while `history` still holds the file.
    const auto runs = RunHistory(file(), RunHistory::Access::readOnly).runs({.last = 0});
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::refused);
    EXPECT_EQ(runs[0].trigger, RunTrigger::watch);
    EXPECT_EQ(runs[1].outcome, RunOutcome::failed);
    EXPECT_EQ(runs[1].error, u"Η βάση POS δεν απαντά"_s);
    EXPECT_EQ(runs[2].kind, RunKind::syncDocs);
    EXPECT_EQ(runs[2].trigger, RunTrigger::timer);
    EXPECT_EQ(runs[2].started, t0);
    EXPECT_EQ(runs[2].ended, t0.addSecs(2));
    // Compares the imports whole, so the order of imports and of held rows counts, including the
    // two problems of row 12.
    EXPECT_EQ(runs[2].imports, (std::vector<ImportCounts>{customers, orders}));

    // Problems leave out the succeeded and the refused run, although the refused one is newer than
    // the failed one.
    const auto problems = history.runs({.last = 5, .only = RunQuery::Only::problems});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].id, second);
    EXPECT_EQ(history.runs({.last = 1}).size(), 1u);
}

// Neither run is finished. The outcome is worked out on reading, from the process identity stored
// by begin.
TEST_F(RunHistoryTest, ARunWithoutAnEndIsRunningWhileItsProcessLivesAndInterruptedAfter) {
    // The temporary store is gone after this statement, but its process is the test itself, which
    // still lives, so the run counts as running.
    RunHistory(file()).begin(RunKind::syncDocs, RunTrigger::command, t0);
    RunHistory(file(), RunHistory::Access::readWrite, endedProcess()).begin(RunKind::reset, RunTrigger::command, t0);

    const auto runs = RunHistory(file()).runs({.last = 0});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].kind, RunKind::reset);
    EXPECT_EQ(runs[0].outcome, RunOutcome::interrupted);
    EXPECT_EQ(runs[1].outcome, RunOutcome::running);
    // An interrupted run is a problem, one still running is not.
    const auto problems = RunHistory(file()).runs({.only = RunQuery::Only::problems});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, RunKind::reset);
}

// Ten runs, one a day from day 0 to day 9, pruned by age first, then by count, then with both
// limits off.
TEST_F(RunHistoryTest, PruningKeepsTheNewestRunsWithinTheAgeAndCountLimits) {
    RunHistory history(file());
    for (int day = 0; day < 10; ++day) {
        const qint64 id = history.begin(RunKind::syncDocs, RunTrigger::timer, t0.addDays(day));
        history.finish(id, RunOutcome::succeeded, t0.addDays(day), {{u"orders"_s, 1, 1, 0, 0, {{u"x"_s, 1}}, {}}}, {});
    }
    // The limit is day 9 minus 5, day 4, and a run exactly that old stays. `runs = 0` means no
    // limit by count, not that no run is kept.
    history.prune({.days = 5, .runs = 0}, t0.addDays(9));
    EXPECT_EQ(history.runs({.last = 0}).size(), 6u);  // days 4 (exactly five days old) to 9
    // Now age is off and the count is 2, which leaves days 9 and 8; index 1 is the older of them.
    history.prune({.days = 0, .runs = 2}, t0.addDays(9));
    const auto kept = history.runs({.last = 0});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].started, t0.addDays(8));
    // With both limits at 0 nothing goes, even though the newest run is 91 days old by then.
    history.prune({.days = 0, .runs = 0}, t0.addDays(100));
    EXPECT_EQ(history.runs({.last = 0}).size(), 2u);
}

// Covers a folder that does not exist and a file that does not exist.
TEST_F(RunHistoryTest, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
    const QString missingFolder = dir.file(u"no/such/folder/"_s) + u"velka_history.db"_s;
    try {
        RunHistory history(missingFolder);
        FAIL() << "opened";
    } catch (const HistoryError& e) {
        EXPECT_TRUE(e.message().contains(missingFolder)) << e.message().toStdString();
    }
    // Nothing has created the file in this test, and opening it read-only must raise an error and
    // not create an empty one.
    EXPECT_THROW(RunHistory(file(), RunHistory::Access::readOnly), HistoryError);
    // Qt keeps its named connections for the whole process, so a constructor that throws must
    // still remove the one it added.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

// Uses real processes, not threads, so that the file locking between separate programs is tested.
TEST_F(RunHistoryTest, TwoProcessesWritingOneFileAtOnceLoseNothing) {
    { RunHistory created(file()); }  // first, so both writers find the tables
    constexpr int perProcess = 80;
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        // Passes the writers' error output through, so that their message appears in the test log
        // when one exits with 1.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Both are started before either is waited for; waiting inside this loop would run them
        // one after the other and test nothing.
        p->start(QStringLiteral(VELKA_HISTORY_WRITER), QStringList{file(), QString::number(perProcess)});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    const auto runs = RunHistory(file()).runs({.last = 0});
    // 2 times 80 makes 160 runs; a write lost to a locked file would leave fewer.
    ASSERT_EQ(runs.size(), 2u * perProcess);
    std::set<qint64> writers;
    for (const RunRecord& r : runs) {
        writers.insert(r.pid);
        EXPECT_EQ(r.outcome, RunOutcome::succeeded);
        ASSERT_EQ(r.imports.size(), 1u);
    }
    // Two distinct process ids show that both writers contributed.
    EXPECT_EQ(writers.size(), 2u);
}

// Runs `statements` on `path` through a connection of its own, as another SQLite tool would.
void runSql(const QString& path, const QStringList& statements) {
    {
        // The inner block ends the life of `db` before removeDatabase below, because Qt warns
        // about a connection that is removed while a QSqlDatabase still refers to it. The name is
        // shared with readSql, so the two must not be nested.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"by_hand"_s);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements)
            ASSERT_TRUE(db.exec(sql).lastError().type() == QSqlError::NoError) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"by_hand"_s);
}

// The first value of `sql` on `path`, read through a connection of its own.
QVariant readSql(const QString& path, const QString& sql) {
    // Stays invalid when the file does not open or the query has no row; toInt then gives 0 and
    // toString an empty text.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"by_hand"_s);
        db.setDatabaseName(path);
        if (db.open()) {
            // Lives in this inner scope so that the query is gone before the connection is closed
            // and removed.
            QSqlQuery query = db.exec(sql);
            if (query.next()) value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"by_hand"_s);
    return value;
}

// A file as the first version of the program left it: its tables by hand, one run of five orders.
void writeVersion1File(const QString& path) {
    // These tables lack the unchanged, incomplete and held columns and the run_held and
    // alert_states tables. The user_version set at the end marks the file as version 1. Keep this
    // schema as it is when the current one changes, or the migration tests no longer start from an
    // old file.
    runSql(path, {
                     u"CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, triggered_by TEXT "
                     "NOT NULL, started TEXT NOT NULL, ended TEXT, outcome TEXT, error TEXT, pid INTEGER, host TEXT, "
                     "process_start TEXT)"_s,
                     u"CREATE TABLE run_imports (run_id INTEGER NOT NULL, position INTEGER NOT NULL, name TEXT NOT "
                     "NULL, read INTEGER NOT NULL, created INTEGER NOT NULL, updated INTEGER NOT NULL, skipped INTEGER "
                     "NOT NULL, PRIMARY KEY (run_id, position))"_s,
                     u"CREATE TABLE run_reasons (run_id INTEGER NOT NULL, position INTEGER NOT NULL, kind TEXT NOT "
                     "NULL, reason TEXT NOT NULL, count INTEGER NOT NULL)"_s,
                     u"INSERT INTO runs VALUES (1, 'sync-docs', 'watch', '2026-03-02T09:00:00.000Z', "
                     "'2026-03-02T09:00:02.000Z', 'succeeded', NULL, 1, 'h', '')"_s,
                     u"INSERT INTO run_imports VALUES (1, 0, 'orders', 5, 4, 1, 0)"_s,
                     u"PRAGMA user_version = 1"_s,
                 });
}

// Takes an old file through both ways of opening: read-only copes with the missing columns,
// read-write migrates and then stores the new counts.
TEST_F(RunHistoryTest, AFileOfTheFirstVersionIsReadAsItIsAndMigratedWhenWritten) {
    writeVersion1File(file());

    // Read by this program without changing it: the new counts read as 0.
    const auto old = RunHistory(file(), RunHistory::Access::readOnly).runs({.last = 0});
    ASSERT_EQ(old.size(), 1u);
    ASSERT_EQ(old[0].imports.size(), 1u);
    EXPECT_EQ(old[0].imports[0].created, 4);
    EXPECT_EQ(old[0].imports[0].unchanged, 0);
    EXPECT_TRUE(old[0].imports[0].heldRows.empty());

    // Opening for writing brings the tables up to date, which the held row and the unchanged count
    // below need.
    RunHistory history(file());
    // 3 read are 1 created, 1 unchanged and 1 held; the last two have no column in the first
    // version.
    ImportCounts orders{u"orders"_s, 3, 1, 0, 0, {}, {}, 1, 0, 1, {{u"ORDERS"_s, u"9"_s, u"ODATE"_s, u"no date"_s}}};
    history.finish(history.begin(RunKind::syncDocs, RunTrigger::watch, t0.addSecs(60)), RunOutcome::succeeded,
                   t0.addSecs(61), {orders}, {});
    const auto runs = RunHistory(file(), RunHistory::Access::readOnly).runs({.last = 0});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].imports, std::vector<ImportCounts>{orders});
    EXPECT_EQ(runs[1].imports[0].read, 5) << "the old record survives the migration";
}

// Looks at the migrated tables with plain SQL, so that defaults filled in by RunHistory on reading
// cannot hide a missing column.
TEST_F(RunHistoryTest, OpeningAFileOfTheFirstVersionMigratesItInPlaceKeepingItsRows) {
    writeVersion1File(file());
    { RunHistory opened(file()); }
    EXPECT_EQ(readSql(file(), u"PRAGMA user_version"_s).toInt(), RunHistory::currentSchemaVersion());
    // In SQLite joining a NULL with || gives NULL, so a new column left without its default of 0
    // would make the whole text empty.
    EXPECT_EQ(readSql(file(),
                      u"SELECT read || '/' || created || '/' || unchanged || '/' || incomplete || '/' || held "
                      "FROM run_imports WHERE run_id = 1"_s)
                  .toString(),
              u"5/4/0/0/0"_s)
        << "the old row with the new columns' defaults";
    EXPECT_EQ(
        readSql(file(), u"SELECT count(*) FROM sqlite_master WHERE name IN ('run_held', 'alert_states')"_s).toInt(), 2);
}

// Removes something a migration creates and checks that reopening does not restore it.
TEST_F(RunHistoryTest, AFileOfTheCurrentVersionIsOpenedWithoutApplyingAnyMigrationAgain) {
    { RunHistory created(file()); }
    EXPECT_EQ(readSql(file(), u"PRAGMA user_version"_s).toInt(), RunHistory::currentSchemaVersion());
    // An index of the last migration, gone: applying that migration again would bring it back.
    runSql(file(), {u"DROP INDEX run_held_run"_s});
    {
        RunHistory reopened(file());
        // A run is written as well, to show that the reopened file is in use and not merely
        // opened.
        reopened.finish(reopened.begin(RunKind::reset, RunTrigger::command, t0), RunOutcome::succeeded, t0, {}, {});
    }
    EXPECT_EQ(readSql(file(), u"SELECT count(*) FROM sqlite_master WHERE name = 'run_held_run'"_s).toInt(), 0);
    EXPECT_EQ(RunHistory(file(), RunHistory::Access::readOnly).runs({.last = 0}).size(), 1u);
}

// Opening either file for writing must fail with an error that gives the path and the cause, and
// must not change a byte.
TEST_F(RunHistoryTest, ADamagedOrNewerFileIsNamedInTheErrorAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString said;
        // The newer file is still a sound database, so its runs can be read; the damaged one fails
        // in this mode too.
        bool readable;  // read-only still reads it
    };
    const std::vector<Case> cases{
        {"not a database", [](const QString& path) { writeFileBytes(path, QByteArray(4096, 'x')); }, u"damaged"_s,
         false},
        {"written by a newer program",
         [](const QString& path) {
             { RunHistory created(path); }
             // The file is first created properly and then marked one version ahead, so the
             // version number is the only thing that makes it unacceptable for writing.
             runSql(path, {u"PRAGMA user_version = %1"_s.arg(RunHistory::currentSchemaVersion() + 1)});
         },
         u"newer version"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the second does not find the first one's file.
        ScratchDir folder;
        const QString path = RunHistory::fileIn(folder.path());
        c.make(path);
        const QByteArray before = readFileBytes(path);
        try {
            RunHistory history(path);
            // ADD_FAILURE lets the loop go on to the byte comparison and the next case, where FAIL
            // would leave the test.
            ADD_FAILURE() << "opened for writing";
        } catch (const HistoryError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
        }
        EXPECT_EQ(readFileBytes(path), before) << "the file is never replaced";
        if (c.readable)
            EXPECT_NO_THROW(RunHistory(path, RunHistory::Access::readOnly).runs({.last = 0}));
        else
            EXPECT_THROW(RunHistory(path, RunHistory::Access::readOnly).runs({.last = 0}), HistoryError);
    }
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

#ifndef _WIN32
// The file and its journals are the owner's alone whatever the umask, and a file an older program
// left readable by others is made so.
TEST_F(RunHistoryTest, TheFileAndItsJournalsAreReadableByTheirOwnerOnly) {
    // With a umask of 0 the system takes no permission away, so the 0600 found below has to come
    // from the program. The umask belongs to the whole process and is put back afterwards.
    const mode_t saved = umask(0);
    {
        // The store stays open while the modes are read, because SQLite normally deletes the -wal
        // and -shm files when the last connection closes.
        RunHistory history(file());
        history.finish(history.begin(RunKind::syncDocs, RunTrigger::timer, t0), RunOutcome::succeeded, t0, {}, {});
        for (const QString& path : {file(), file() + u"-wal"_s, file() + u"-shm"_s}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
            // The mask drops the file type bits and leaves the permissions: 0600 is read and write
            // for the owner, nothing for group and others.
            EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
        }
    }
    umask(saved);
    // 0644 lets group and others read, as an older file might; reopening for writing must bring it
    // back to 0600.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    { RunHistory reopened(file()); }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
#endif

// Two stores on one file play two processes that notice the same change. The return value tells
// the caller whether its call made the change, and so whether it is the one to send the alert.
TEST_F(RunHistoryTest, AChangeOfAlertedStateIsStoredOnceForEveryWriter) {
    RunHistory first(file());
    RunHistory second(file());
    EXPECT_TRUE(first.alertedStates().empty());
    EXPECT_TRUE(first.changeAlertedState(RunKind::syncDocs, {u"failing"_s, u"the POS is away"_s, t0}));
    EXPECT_FALSE(second.changeAlertedState(RunKind::syncDocs, {u"failing"_s, u"the POS is away"_s, t0}))
        << "the second process saw the same change: told once";
    // Going back to "ok" is a change as well, and it may come from a different writer than the one
    // that stored "failing".
    EXPECT_TRUE(second.changeAlertedState(RunKind::syncDocs, {u"ok"_s, {}, t0.addSecs(60)}));
    const auto states = RunHistory(file(), RunHistory::Access::readOnly).alertedStates();
    // One state is kept for each kind of run, so "ok" has replaced "failing", and with it the time
    // of the change.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states.at(RunKind::syncDocs).state, u"ok"_s);
    EXPECT_EQ(states.at(RunKind::syncDocs).changed, t0.addSecs(60));
}

}  // namespace
}  // namespace velka::test
