// The SQL trace file: its owner's only, never opened through a planted link, and free of
// passwords; and a connection that fails names no password in its error.
#include "db/sql_monitor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "db/connection.h"
#include "db/database_error.h"
#include "tests/support/scratch_dir.h"
#include "util/errors.h"

namespace velka::db {
namespace {

// Distinctive enough that finding it in an error text cannot be chance.
const QString kPassword = QStringLiteral("Canary-Pw-4711");

// Hiding goes by statement, not by value: on "xrhstes" the name and the number 3 are starred along
// with the password, while the same column "Kvdikos" on "pelates" keeps its value. A literal after
// PASSWORD is starred within the SQL itself.
TEST(SqlMonitor, HidesEveryValueThatMayBeAPassword) {
    const struct {
        const char* sql;
        Params params;
        // The SQL, then the bound values in brackets, with texts quoted and numbers bare. Without
        // parameters there are no brackets.
        const char* expected;
    } cases[] = {
        {"update \"xrhstes\" set \"Onoma\"=?, \"Kvdikos\"=? where \"Aa\"=?",
         {QStringLiteral("maria"), kPassword, 3},
         "update \"xrhstes\" set \"Onoma\"=?, \"Kvdikos\"=? where \"Aa\"=? [***, ***, ***]"},
        {"select 1 from CUSTOMERS where WEBPASSWORD = ?",
         {kPassword},
         "select 1 from CUSTOMERS where WEBPASSWORD = ? [***]"},
        {"alter user maria password 'Canary-Pw-4711'", {}, "alter user maria password '***'"},
        {"CREATE USER maria PASSWORD 'it''s-Canary-Pw-4711' FIRSTNAME 'M'",
         {},
         "CREATE USER maria PASSWORD '***' FIRSTNAME 'M'"},
        // A customer code is no password: statements on other tables keep their values.
        {"update \"pelates\" set \"Kvdikos\"=? where \"Aa\"=?",
         {QStringLiteral("C-17"), 5},
         "update \"pelates\" set \"Kvdikos\"=? where \"Aa\"=? ['C-17', 5]"},
    };
    // In the CREATE USER case the doubled quote belongs to the literal. Ending the literal at the
    // first quote would leave the rest of the password in the trace.
    for (const auto& c : cases) EXPECT_EQ(traceText(QString::fromUtf8(c.sql), c.params), QString::fromUtf8(c.expected));
}

TEST(SqlMonitor, TraceFileIsTheOwnersOnlyAndAppendedTo) {
    test::ScratchDir dir;
    const QString trace = dir.file(QStringLiteral("sqlmonitor.log"));
    // Under this mask a file created with the usual 0666 would come out as 0644, so 0600 below
    // shows that the monitor sets the mode itself. The mask belongs to the whole process and is
    // put back before any assertion can leave the test.
    const mode_t saved = umask(022);
    {
        // The block ends the monitor's life before the file is examined.
        TraceFileMonitor monitor(trace);
        monitor.statement(QStringLiteral("select 1 from rdb$database"), {});
    }
    umask(saved);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(trace).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A second monitor on the same path has to add to the file; truncating it would lose "select
    // 1".
    TraceFileMonitor(trace).statement(QStringLiteral("select 2 from rdb$database"), {});
    const QString text = QString::fromUtf8(test::readFileBytes(trace));
    EXPECT_TRUE(text.contains(QStringLiteral("select 1")) && text.contains(QStringLiteral("select 2")))
        << text.toStdString();
}

TEST(SqlMonitor, APlantedLinkIsRefusedAndItsTargetUntouched) {
    test::ScratchDir dir;
    const QString target = dir.file(QStringLiteral("someone-elses-file"));
    test::writeFileBytes(target, "theirs\n");
    const QString trace = dir.file(QStringLiteral("sqlmonitor.log"));
    // Without the link the monitor would just create a new file and the test would prove nothing,
    // so a failure here ends it.
    ASSERT_TRUE(QFile::link(target, trace));
    try {
        // Construction and first statement are both inside the try, so the refusal may come from
        // either.
        TraceFileMonitor monitor(trace);
        monitor.statement(QStringLiteral("select 1 from rdb$database"), {});
        ADD_FAILURE() << "the link was followed";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(trace) && e.message().contains(QStringLiteral("symbolic link")))
            << e.message().toStdString();
    }
    EXPECT_EQ(test::readFileBytes(target), "theirs\n");
}

// A wrong password (the server checks it first) or a missing database: the error that reaches
// the log and the user names the database, never the password.
TEST(ConnectionError, NamesNoPassword) {
    test::ScratchDir dir;
    ConnectionParams params;
    params.database = dir.file(QStringLiteral("missing.fdb"));
    params.password = kPassword;
    const ConnectionParams onServer = [&] {
        ConnectionParams p = params;
        p.server = QStringLiteral("127.0.0.1");
        return p;
    }();
    // Both ways to reach a database are tried, with no server named and through one.
    for (const ConnectionParams& p : {params, onServer}) {
        Connection connection(p);
        try {
            connection.open();
            ADD_FAILURE() << "a missing database opened";
        } catch (const std::exception& e) {
            // Caught as std::exception, so an error of another type than DatabaseError is searched
            // for the password too.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kPassword)) << e.what();
        }
    }
}

}  // namespace
}  // namespace velka::db
