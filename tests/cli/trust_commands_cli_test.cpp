// verify, doctor and the dry run as the real program on a demo folder: their exit codes (for
// cron and monitoring) and what they print.
#include <QJsonDocument>
#include <QJsonObject>

#include "db/connection.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/test_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class TrustCommandsCliTest : public ::testing::Test {
protected:
    CliResult cli(QStringList arguments) {
        arguments.prepend(demo.path());
        arguments.prepend(u"--home"_s);
        return runCli(arguments, cliEnvironment(demo.path()));
    }
    // Every day of the demo's orders.
    CliResult verifyAll(const QStringList& more = {}) {
        db::Connection pos(embeddedParams(demo.file(u"pos.fdb"_s)));
        pos.open();
        const QDate first = pos.queryValue(u"select cast(min(ORDERDATE) as date) from ORDERS"_s).toDate();
        const QDate last = pos.queryValue(u"select cast(max(ORDERDATE) as date) from ORDERS"_s).toDate();
        pos.close();
        return cli(
            QStringList{u"verify"_s, u"--from"_s, first.toString(Qt::ISODate), u"--to"_s, last.toString(Qt::ISODate)} +
            more);
    }

    DemoFolder demo;
};

TEST_F(TrustCommandsCliTest, ExitCodesSayWhetherTheBooksMatchAndTheInstallationIsSound) {
    const CliResult empty = cli({u"verify"_s, u"--from"_s, u"2001-01-01"_s, u"--to"_s, u"2001-01-02"_s});
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.contains(u"Every order matches its ERP document."_s));

    const CliResult doctor = cli({u"doctor"_s, u"--json"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.out.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(doctor.out.toUtf8()).object().value(u"failed"_s).toBool(true));

    const CliResult dry = cli({u"sync-docs"_s, u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(u"Dry run: nothing was written"_s)) << dry.out.toStdString();

    // A document deleted behind the connector's back.
    {
        db::Connection erp(embeddedParams(demo.file(u"erp.fdb"_s)));
        erp.open();
        const QVariant document =
            erp.queryValue(u"select first 1 \"Aa\" from \"pvlhseis\" where \"Sxetika\" starting with '^'"_s);
        erp.execute(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {document});
        erp.execute(u"delete from \"pvlhseis\" where \"Aa\" = ?"_s, {document});
    }
    const CliResult missing = verifyAll();
    EXPECT_EQ(missing.exitCode, 1) << missing.out.toStdString() << missing.err.toStdString();
    EXPECT_TRUE(missing.out.contains(u"missing: no ERP document"_s)) << missing.out.toStdString();

    // A document type that is no number: the comparison cannot be made; doctor fails it.
    demo.setKey(u"orders_doc"_s, u"x"_s);
    const CliResult unverified = verifyAll();
    EXPECT_EQ(unverified.exitCode, 6);
    EXPECT_TRUE(unverified.err.contains(u"orders_doc"_s)) << unverified.err.toStdString();
    const CliResult broken = cli({u"doctor"_s});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.out.contains(u"FAIL orders_doc x"_s)) << broken.out.toStdString();
}

}  // namespace
}  // namespace velka::test
