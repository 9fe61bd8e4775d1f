/*
 * Calls the command functions directly in the test process and checks what they leave behind in
 * the databases and ini files. Each test begins with demo(), which fills a fresh scratch folder;
 * the later steps then change a setting, run a command again or query both databases. The outcome
 * of a command is judged by the exit status it returns.
 */
#include "cli/commands.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_database.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs the command-line program's commands on a demo folder: the whole connector, start-up
// included, on the embedded engine.
class CliTest : public ::testing::Test {
protected:
    QString syncValue(const char* key) {
        return IniReadWrite(dir.file(u"velka_sync.ini"_s), u"General"_s, QString::fromUtf8(key), u"<none>"_s,
                            SettingMode::restore);
    }
    cli::SessionOptions options() const { return {dir.path(), {}, false}; }
    int demo() { return cli::demo(dir.path(), ui, small); }

    // Small counts keep each demo quick, and the other options keep their defaults. A test may
    // change this before it calls demo(), as the one with nullPercent does.
    tools::PosDataOptions small = [] {
        tools::PosDataOptions o;
        o.customers = 12;
        o.orders = 20;
        o.products = 15;
        o.ingredients = 6;
        return o;
    }();

    ScratchDir dir;
    // Takes the commands' terminal output. It has to be declared before ui, which is constructed
    // from it.
    std::FILE* sink = std::tmpfile();
    cli::TerminalUi ui{sink};
};

TEST_F(CliTest, DemoCreatesBothDatabasesSyncsThemAndCanRunAgain) {
    ASSERT_EQ(demo(), exitStatus(ExitCode::success));
    EXPECT_TRUE(QFile::exists(dir.file(u"erp.fdb"_s)));
    EXPECT_TRUE(QFile::exists(dir.file(u"pos.fdb"_s)));
    EXPECT_NE(syncValue("lastupdate_doc"), u"<none>"_s);
    EXPECT_NE(syncValue("lastupdate"), u"<none>"_s);

    // The second run meets databases and stamps that already exist and must still succeed, as must
    // a product sync on top of it.
    EXPECT_EQ(demo(), exitStatus(ExitCode::success));
    EXPECT_EQ(cli::syncProducts(options(), ui), exitStatus(ExitCode::success));
}

TEST_F(CliTest, TheDemoWritesNoDocumentWithoutItsCustomerOrWithoutAllItsLines) {
    small.nullPercent = 30;  // customers without a register date, orders without a date
    ASSERT_EQ(demo(), exitStatus(ExitCode::success));
    db::Connection erp(embeddedParams(dir.file(u"erp.fdb"_s)));
    db::Connection pos(embeddedParams(dir.file(u"pos.fdb"_s)));
    erp.open();
    pos.open();
    EXPECT_EQ(erp.queryValue(u"select count(*) from \"pvlhseis\" where \"Kvdikospelath\" is null"_s).toInt(), 0);
    // Gives one row for each ERP document: its reference to the POS order and the number of lines
    // written for it.
    auto documents = erp.openCursor(
        u"select \"Sxetika\", (select count(*) from \"grammes\" g where g.\"Aapar\" = "
        "p.\"Aa\") from \"pvlhseis\" p"_s);
    int checked = 0;
    while (documents->fetch()) {
        // Drops the first character of the reference; what remains is the POS order id, so a
        // letter followed by 17 means order 17.
        const QString order = documents->value(0).toString().mid(1);
        // An order's detail rows and the rows included under them each become a document line: 3
        // details with 2 included rows must give 5 lines.
        const int posLines = pos.queryValue(u"select count(*) from ORDERDETAILS where ORDERID = ?"_s, {order}).toInt() +
                             pos.queryValue(
                                    u"select count(*) from INCLUDED i join ORDERDETAILS d on d.ID = i.ORDERDETAIL "
                                    "where d.ORDERID = ?"_s,
                                    {order})
                                 .toInt();
        EXPECT_EQ(documents->value(1).toInt(), posLines) << "order " << order.toStdString();
        ++checked;
    }
    // Without this the test would pass on an ERP with no documents, where the loop never runs.
    EXPECT_GT(checked, 0);
}

TEST_F(CliTest, ResetSyncWithYesForgetsTheStampsAndBadSettingsFailTheRun) {
    ASSERT_EQ(demo(), exitStatus(ExitCode::success));
    EXPECT_EQ(cli::resetSync(options(), ui, true), exitStatus(ExitCode::success));
    EXPECT_FALSE(QFile::exists(dir.file(u"velka_sync.ini"_s)));

    IniReadWrite(dir.file(u"velka.ini"_s), u"General"_s, u"orders_doc"_s, u"x"_s, SettingMode::save);
    EXPECT_EQ(cli::syncDocs(options(), ui), exitStatus(ExitCode::failed));
    // The stamps file was removed above, so a value here could only come from the failed run.
    EXPECT_EQ(syncValue("lastupdate_cust"), u"<none>"_s);
}

TEST_F(CliTest, MissingPosDatabaseIsAClearFailure) {
    ASSERT_EQ(demo(), exitStatus(ExitCode::success));
    // Only the POS path is broken; the ERP database stays in place, and the failure has to come
    // back as an exit status.
    IniReadWrite(dir.file(u"velka.ini"_s), u"General"_s, u"dbdatabase"_s, dir.file(u"gone.fdb"_s), SettingMode::save);
    EXPECT_EQ(cli::syncDocs(options(), ui), exitStatus(ExitCode::failed));
}

}  // namespace
}  // namespace velka::test
