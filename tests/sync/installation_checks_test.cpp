// The installation checks on a real ERP and POS database: a good installation reports nothing
// but OK; each fault of a table of broken installations, added one after another, adds exactly
// its own WARN or FAIL with a fix.
#include "sync/installation_checks.h"
#include "tests/sync/import_fixture.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class InstallationChecksTest : public ImportTest {
protected:
    // Every check that needs the databases, on the fixture's connections; the ERP connection
    // in `charset` (a second attachment when it differs from the fixture's).
    sync::InstallationReport check(const QString& charset = u"UTF8"_s) {
        activate();
        sync::InstallationReport report;
        sync::checkErpSchema(erp, report);
        sync::checkErpRows(erp.schema(), connector.settings, connector.defaultItemGroup, dataFolder + u"velka.ini"_s,
                           report);
        db::ConnectionParams params = erp.erpDatabase.params();
        params.charset = charset;
        db::Connection erpInCharset(params);
        erpInCharset.open();
        sync::checkErpCharacterSet(erp::SchemaReads(erpInCharset), u"[DB] \"charset\" in settings.ini"_s,
                                   sync::posHoldsGreekText(connector.posDatabase), report);
        sync::checkPosClock(connector.posDatabase, QDateTime::currentDateTime(), 60, report);
        sync::checkDataFolder(dataFolder, report);
        return report;
    }
    static QStringList notOk(const sync::InstallationReport& report) {
        QStringList lines;
        for (const sync::InstallationCheck& c : report.checks)
            if (c.level != sync::CheckLevel::ok)
                lines << u"%1 %2: %3 | %4"_s.arg(sync::levelName(c.level), c.name, c.detail, c.fix);
        return lines;
    }
};

TEST_F(InstallationChecksTest, EachFaultOfABrokenInstallationIsReportedWithItsFix) {
    const sync::InstallationReport good = check();
    EXPECT_TRUE(notOk(good).isEmpty()) << good.toText().toStdString();
    EXPECT_FALSE(good.failed());

    struct Fault {
        const char* name;
        std::function<void()> apply;
        QString charset;  // the ERP connection's character set after the fault
        const char* level;
        const char* reported;  // in the new line: the check, what was found and the fix
    };
    const Fault faults[] = {
        {"missing index", [&] { erp.erpDatabase.execute(u"drop index \"ix_grammes_aapar\""_s); }, u"UTF8"_s, "WARN",
         "ERP index on grammes.Aapar: missing: every search of lines by document reads the whole table, so the syncs "
         "slow down with the square of the database's size | CREATE INDEX \"ix_grammes_aapar\" ON \"grammes\" "
         "(\"Aapar\");"},
        {"missing generator", [&] { erp.erpDatabase.execute(u"drop generator \"gen_pvlhseis_id\""_s); }, u"UTF8"_s,
         "FAIL", "ERP generators: missing: \"gen_pvlhseis_id\""},
        {"missing document type", [&] { setVelka("orders_doc", u"999"_s); }, u"UTF8"_s, "FAIL",
         "orders_doc 999: no ERP document type with \"Aa\" '999' in \"eidhpar\" | set \"orders_doc\" in"},
        {"ISO8859_1 without Greek rows", [] {}, u"ISO8859_1"_s, "WARN",
         "ERP character set: connection ISO8859_1, database UTF8: cannot hold Greek texts | set [DB] \"charset\""},
    };
    QStringList expected;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fault.apply();
        const QStringList found = notOk(check(fault.charset));
        ASSERT_EQ(found.size(), expected.size() + 1) << found.join(u'\n').toStdString();
        const QString added = found.filter(QString::fromUtf8(fault.reported)).value(0);
        EXPECT_TRUE(added.startsWith(QString::fromUtf8(fault.level))) << found.join(u'\n').toStdString();
        if (fault.charset == u"UTF8"_s) expected << added;
    }

    // Greek rows in the POS turn the character set into a failure.
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_s);
    const sync::InstallationReport greek = check(u"ISO8859_1"_s);
    EXPECT_TRUE(
        notOk(greek).join(u'\n').contains(u"FAIL ERP character set: connection ISO8859_1, database UTF8: "
                                          "cannot hold the Greek texts the POS has"_s))
        << greek.toText().toStdString();
    EXPECT_TRUE(greek.failed());
}

TEST(InstallationChecksFolderTest, AFolderThatCannotBeWrittenFails) {
    sync::InstallationReport report;
    sync::checkDataFolder(u"/proc/"_s, report);
    ASSERT_FALSE(report.checks.empty());
    EXPECT_EQ(report.checks[0].level, sync::CheckLevel::fail);
    EXPECT_TRUE(report.checks[0].fix.contains(u"write access to /proc/"_s));
}

}  // namespace
}  // namespace velka::test
