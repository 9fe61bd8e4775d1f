// verify, doctor and the dry run as the real program on a demo folder: their exit codes (for
// cron and monitoring) and what they print, as text and as JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "db/connection.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/test_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each test works on its own demo of 20 orders, which the fixture hands to the real program as its
// home. Tests change the demo's databases directly between commands, so each later check sees all
// the changes made before it.
class TrustCommandsCliTest : public ::testing::Test {
protected:
    // The default value lets TEST_F build the fixture without arguments, while a derived fixture
    // can pass another share of empty values.
    explicit TrustCommandsCliTest(int nullPercent = 5) : demo(20, nullPercent) {}
    CliResult cli(QStringList arguments) {
        arguments.prepend(demo.path());
        arguments.prepend(u"--home"_s);
        return runCli(arguments, cliEnvironment(demo.path()));
    }
    // Every day of the demo's orders.
    CliResult verifyAll(const QStringList& more = {}) {
        // The range is read from the orders themselves, so it fits whatever dates the demo holds.
        // The SQL min and max skip nulls, so an order without a date does not affect it, and the
        // casts drop the time of day.
        db::Connection pos(embeddedParams(demo.file(u"pos.fdb"_s)));
        pos.open();
        const QDate first = pos.queryValue(u"select cast(min(ORDERDATE) as date) from ORDERS"_s).toDate();
        const QDate last = pos.queryValue(u"select cast(max(ORDERDATE) as date) from ORDERS"_s).toDate();
        // Closed before the program is started on the same database file.
        pos.close();
        return cli(
            QStringList{u"verify"_s, u"--from"_s, first.toString(Qt::ISODate), u"--to"_s, last.toString(Qt::ISODate)} +
            more);
    }

    DemoFolder demo;
};

// The steps go from an untouched demo to a damaged one, so their order matters: doctor has to pass
// before orders_doc is spoiled, and must fail after it.
TEST_F(TrustCommandsCliTest, ExitCodesSayWhetherTheBooksMatchAndTheInstallationIsSound) {
    // Days without orders still count the demo's order without a date, which the sync holds.
    const CliResult empty = cli({u"verify"_s, u"--from"_s, u"2001-01-01"_s, u"--to"_s, u"2001-01-02"_s});
    EXPECT_EQ(empty.exitCode, 1) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.contains(u"(undated) missing: no ERP document"_s)) << empty.out.toStdString();

    // Doctor exits 0 although verify has just exited 1: it judges the installation, not whether
    // the books match.
    const CliResult doctor = cli({u"doctor"_s, u"--json"_s});
    EXPECT_EQ(doctor.exitCode, 0) << doctor.out.toStdString();
    // The default of true makes a missing key, or output that is not JSON, fail the check.
    EXPECT_FALSE(QJsonDocument::fromJson(doctor.out.toUtf8()).object().value(u"failed"_s).toBool(true));

    const CliResult dry = cli({u"sync-docs"_s, u"--dry-run"_s});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(u"Dry run: nothing was written"_s)) << dry.out.toStdString();

    // A document deleted behind the connector's back.
    {
        db::Connection erp(embeddedParams(demo.file(u"erp.fdb"_s)));
        erp.open();
        // A leading '^' in this column marks a document that belongs to an order; the rest of the
        // text is the order's number.
        const QVariant document =
            erp.queryValue(u"select first 1 \"Aa\" from \"pvlhseis\" where \"Sxetika\" starting with '^'"_s);
        // The lines refer to their document through Aapar, so they go first and none is left
        // without its document.
        erp.execute(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {document});
        erp.execute(u"delete from \"pvlhseis\" where \"Aa\" = ?"_s, {document});
    }
    const CliResult missing = verifyAll();
    EXPECT_EQ(missing.exitCode, 1) << missing.out.toStdString() << missing.err.toStdString();
    EXPECT_TRUE(missing.out.contains(u"missing: no ERP document"_s)) << missing.out.toStdString();

    // A document type that is no number: the comparison cannot be made; doctor fails it.
    demo.setKey(u"orders_doc"_s, u"x"_s);
    // Exit code 6 keeps a comparison that could not be made apart from 1, a comparison that found
    // differences.
    const CliResult unverified = verifyAll();
    EXPECT_EQ(unverified.exitCode, 6);
    EXPECT_TRUE(unverified.err.contains(u"orders_doc"_s)) << unverified.err.toStdString();
    const CliResult broken = cli({u"doctor"_s});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.out.contains(u"FAIL orders_doc x"_s)) << broken.out.toStdString();
}

// On a demo whose every order went in whole.
class VerifyCliTest : public TrustCommandsCliTest {
protected:
    // With no empty values no row is held back, so verify can start from books that match in full.
    VerifyCliTest() : TrustCommandsCliTest(0) {}
};

// The first verify proves the demo matches, so whatever the later ones report comes from the two
// documents changed in between.
TEST_F(VerifyCliTest, ACleanSyncExitsZeroAndFaultsOfAnEarlierVersionExitOneWithTheirReasons) {
    const CliResult clean = verifyAll();
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains(u"Every order matches its ERP document."_s)) << clean.out.toStdString();

    // The empty document an earlier version wrote for an order whose customer it had not
    // imported, and a document that lost its first line.
    QString emptied, shortened;
    {
        db::Connection erp(embeddedParams(demo.file(u"erp.fdb"_s)));
        erp.open();
        // Only documents with a total above zero are taken, so setting one to 0 is a real change.
        // The order by fixes which of the two is emptied and which is shortened.
        std::unique_ptr<db::Cursor> docs = erp.openCursor(
            u"select first 2 d.\"Aa\", d.\"Sxetika\" from \"pvlhseis\" d where d.\"Sxetika\" starting with '^' and "
            "d.\"synolo_\" > 0 order by d.\"Aa\""_s);
        QVariantList documents;
        while (docs->fetch()) {
            // The first row fills emptied; on the second, emptied is no longer empty, so the text
            // goes to shortened. This keeps the names in step with documents[0] and documents[1].
            // mid(1) cuts the mark, so ^123 becomes 123, the form verify prints.
            documents << docs->value(0);
            (emptied.isEmpty() ? emptied : shortened) = docs->value(1).toString().mid(1);
        }
        // Stops the test here if fewer than two documents were found, since documents[1] is read
        // below.
        ASSERT_EQ(documents.size(), 2);
        erp.execute(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {documents[0]});
        erp.execute(
            u"update \"pvlhseis\" set \"Kvdikospelath\" = null, \"Hmeromhnia\" = null, "
            "\"synolo_\" = 0 where \"Aa\" = ?"_s,
            {documents[0]});
        // Takes away just the line numbered 10 and leaves the document's own total as it was, so
        // verify has to find the gap by comparing lines.
        erp.execute(u"delete from \"grammes\" where \"Aapar\" = ? and \"order\" = 10"_s, {documents[1]});
    }
    const CliResult text = verifyAll();
    EXPECT_EQ(text.exitCode, 1) << text.out.toStdString() << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(u"order %1 ("_s.arg(emptied))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u"different: empty document: no customer, no lines and a total of 0.00"_s))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u"order %1 ("_s.arg(shortened))) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(u"different: line 10 for KIND "_s)) << text.out.toStdString();

    const CliResult json = verifyAll({u"--json"_s});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(report.value(u"version"_s).toInt(), 2) << json.out.toStdString();
    // As the default is true, a report without this key fails too.
    EXPECT_FALSE(report.value(u"matches"_s).toBool(true));
    QStringList fields;
    for (const QJsonValue& difference : report.value(u"differences"_s).toArray()) {
        const QJsonObject d = difference.toObject();
        if (d.value(u"order"_s).toString() == emptied) fields << d.value(u"field"_s).toString();
    }
    // The emptied order lacks its customer, date, lines and total, yet must give a single
    // difference, on the document as a whole, and not one for each field.
    EXPECT_EQ(fields, QStringList{u"document"_s}) << json.out.toStdString();
    // Amounts are decimal strings with two places.
    const QString total = report.value(u"days"_s).toArray().at(0).toObject().value(u"pos_total"_s).toString();
    // toString() gives an empty text for a JSON number, so this also fails if the total is not
    // sent as a string. The pattern takes -12.50 but not 12.5.
    EXPECT_TRUE(QRegularExpression(u"^-?[0-9]+\\.[0-9]{2}$"_s).match(total).hasMatch()) << total.toStdString();
}

}  // namespace
}  // namespace velka::test
