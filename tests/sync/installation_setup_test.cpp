// The setup's part below the front ends: each database tried as the setup view and `setup`
// try it (real databases, embedded and on the server), the choice written and read back, and
// what makes a data folder's settings unusable.
#include "sync/installation_setup.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/template_database.h"
#include "tests/support/test_database.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QFile>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct SetupFolder {
    // `dir` is declared last but is still built before this body runs, so the copies have a folder
    // to go to.
    SetupFolder() {
        copyFreshDatabase(DatabaseKind::erp, erp());
        copyFreshDatabase(DatabaseKind::pos, pos());
    }
    QString erp() const { return dir.file(u"erp.fdb"_s); }
    QString pos() const { return dir.file(u"pos.fdb"_s); }
    ScratchDir dir;
};

// Sets the path alone. With no server named the file is opened locally, and the other fields keep
// their defaults.
sync::DatabaseChoice local(const QString& path) {
    sync::DatabaseChoice choice;
    choice.path = path;
    return choice;
}

TEST(InstallationSetup, EachTestSaysWhatItFoundOrWhatIsWrong) {
    SetupFolder folder;
    const sync::ConnectionTest erp = sync::testErpDatabase(local(folder.erp()));
    EXPECT_TRUE(erp.ok) << erp.message.toStdString();
    // The caller named no character set, so a value here must have been found by the test itself
    // and can be filled in for the user.
    EXPECT_FALSE(erp.charset.isEmpty()) << "the character set comes from the database";
    EXPECT_TRUE(erp.message.contains(erp.charset)) << erp.message.toStdString();
    const sync::ConnectionTest pos = sync::testPosDatabase(local(folder.pos()));
    EXPECT_TRUE(pos.ok) << pos.message.toStdString();

    sync::DatabaseChoice badPort = local(folder.erp());
    // The choice has no server, so the port would not be used to connect; it has to be refused all
    // the same.
    badPort.port = 0;
    struct Case {
        const char* name;
        sync::ConnectionTest result;
        // Each result is computed while the array is initialized, before the loop starts. The
        // first two cases are sound databases chosen in the wrong place, so a successful
        // connection alone must not count as a pass.
        const char* says;
    } cases[] = {
        {"the POS file chosen as the ERP's", sync::testErpDatabase(local(folder.pos())), "is the POS database"},
        {"the ERP file chosen as the POS's", sync::testPosDatabase(local(folder.erp())), "is the ERP database"},
        {"no file", sync::testErpDatabase(local(folder.dir.file(u"none.fdb"_s))), "There is no file"},
        {"no path", sync::testPosDatabase(local(QString())), "No POS database is chosen"},
        {"a port out of range", sync::testErpDatabase(badPort), "not a port number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.result.ok);
        EXPECT_TRUE(c.result.message.contains(QString::fromUtf8(c.says))) << c.result.message.toStdString();
    }

    // A file that is no database at all: it cannot be opened, and the message says to check that.
    QFile junk(folder.dir.file(u"junk.fdb"_s));
    // The file does exist, so this gets past the "There is no file" answer and fails when it is
    // opened as a database.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    // Closing flushes the text to disk; otherwise the test could meet an empty file.
    junk.close();
    const sync::ConnectionTest notADatabase = sync::testPosDatabase(local(junk.fileName()));
    EXPECT_FALSE(notADatabase.ok);
    EXPECT_TRUE(notADatabase.message.contains(u"is a Firebird database"_s)) << notADatabase.message.toStdString();
}

TEST(InstallationSetup, OnTheServerAWrongPasswordOrAnEmptyDatabaseIsNamed) {
    // The rest needs a running server, so without one the test is reported as skipped, not as
    // passed.
    if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
    ScratchDatabase database(Engine::server);
    sync::DatabaseChoice choice;
    choice.server = u"127.0.0.1"_s;
    choice.path = database.path();
    // The path is right and the password alone is wrong, so the message must blame the login and
    // not the file.
    choice.password = u"not-the-password"_s;
    const sync::ConnectionTest refused = sync::testErpDatabase(choice);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(u"refused the user name or password"_s)) << refused.message.toStdString();

    // The same choice now gets in and finds a database without tables, so what is reported is the
    // first table missing from it, together with where the database was looked for. No port was
    // set here, so 3050 is the default.
    choice.password = serverPassword();
    const sync::ConnectionTest empty = sync::testErpDatabase(choice);
    EXPECT_FALSE(empty.ok);
    EXPECT_TRUE(empty.message.contains(u"has no table pelates"_s)) << empty.message.toStdString();
    EXPECT_TRUE(empty.message.contains(u"on the server 127.0.0.1 (port 3050)"_s)) << empty.message.toStdString();
}

TEST(InstallationSetup, TheChoiceIsWrittenPrivatelyAndReadBack) {
    ScratchDir dir;
    const QString folder = dir.path();
    // The ERP is asked for first and the POS once the ERP is set, so the two saves below move the
    // answer on step by step until it is empty, which means the folder is usable.
    EXPECT_TRUE(sync::settingsProblem(folder).contains(u"No ERP database is set"_s));

    sync::DatabaseChoice erp;
    erp.server = u"erp-host"_s;
    erp.port = 3051;
    erp.path = u"/srv/erp/main.fdb"_s;
    erp.user = u"ERPUSER"_s;
    // The = and ; have a meaning in ini files, so this password comes back whole only if it is
    // written and read without being split or cut there.
    erp.password = u"s3cret=;x"_s;
    erp.charset = u"WIN1253"_s;
    sync::saveErpChoice(folder, erp);
    // The server goes into the path in Firebird's host:file form. The port 3051 is not part of it
    // and has to come back from its own key.
    EXPECT_EQ(loadIniFile(dir.file(u"settings.ini"_s)).value(u"DB"_s, u"path"_s), u"erp-host:/srv/erp/main.fdb"_s);
    EXPECT_TRUE(sync::settingsProblem(folder).contains(u"No POS database is set"_s));

    sync::DatabaseChoice pos = local(u"/srv/pos/pos.fdb"_s);
    pos.password = u"pos-pass"_s;
    sync::savePosChoice(folder, pos);
    EXPECT_EQ(sync::settingsProblem(folder), QString());

    const sync::DatabaseChoice erpRead = sync::erpChoiceIn(folder);
    EXPECT_EQ(erpRead.server, erp.server);
    EXPECT_EQ(erpRead.port, erp.port);
    EXPECT_EQ(erpRead.path, erp.path);
    EXPECT_EQ(erpRead.user, erp.user);
    EXPECT_EQ(erpRead.password, erp.password);
    EXPECT_EQ(erpRead.charset, erp.charset);
    const sync::DatabaseChoice posRead = sync::posChoiceIn(folder);
    EXPECT_EQ(posRead.server, QString());
    EXPECT_EQ(posRead.path, pos.path);
    EXPECT_EQ(posRead.password, pos.password);
    // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so the mask demands
    // that neither has any access to the files that hold the passwords.
    for (const QString& name : {u"settings.ini"_s, u"velka.ini"_s})
        EXPECT_EQ(QFile(dir.file(name)).permissions() & 0x0077, 0) << name.toStdString() << " is open to others";

    // A port inside the path wins over the port key, as the start-up reads it.
    IniReadWrite(dir.file(u"settings.ini"_s), u"DB"_s, u"path"_s, u"erp-host/3052:/srv/erp/main.fdb"_s,
                 SettingMode::save);
    // The key still holds 3051 from the save above, so 3052 can come only from the path.
    EXPECT_EQ(sync::erpChoiceIn(folder).port, 3052);
}

}  // namespace
}  // namespace velka::test
