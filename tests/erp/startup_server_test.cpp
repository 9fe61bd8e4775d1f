// The start-up against the Firebird server on 127.0.0.1: an ERP database reached through the
// loopback server opens with the workstation's account, and a wrong password ends the program
// with the account dialog. Skipped when no server answers.
#include "tests/erp/startup_fixture.h"

#include "erp/database_errors.h"

#include <QTemporaryDir>

namespace velka::test {
namespace {

class ServerStartupTest : public StartupTest {
protected:
    static void SetUpTestSuite() {
        if (!serverAvailable()) return;
        folder = new QTemporaryDir(QStringLiteral("/tmp/velka-erp-XXXXXX"));
        // The server runs as its own user and must create the file.
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                  QFileDevice::ExeOther);
        path = folder->path() + QStringLiteral("/erp.fdb");
        schema::createErpDatabase(serverParams(path));
    }
    static void TearDownTestSuite() {
        if (!folder) return;
        try {
            db::Connection::dropDatabase(serverParams(path));
        } catch (const db::DatabaseError&) {
        }
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050";
        StartupTest::SetUp();
        plainWorkstation();
        setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("path"), QStringLiteral("127.0.0.1:") + path);
        serverRunning = true;
        embeddedEngine = false;
    }

    static QTemporaryDir* folder;
    static QString path;
};

QTemporaryDir* ServerStartupTest::folder = nullptr;
QString ServerStartupTest::path;

TEST_F(ServerStartupTest, OpensTheErpDatabaseThroughTheServer) {
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("password"), serverPassword());
    ASSERT_EQ(start(), std::nullopt) << ui.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().server,
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database, path);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(session->sessionSettings().erpUserNumber, -1);
    session->shutDown();
}

TEST_F(ServerStartupTest, WrongPasswordShowsTheAccountDialogAndEnds) {
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("password"), QStringLiteral("not-the-password"));
    EXPECT_EQ(start(), ExitCode::databaseAccount);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(erp::dialog_text::account)) << ui.messages[0].toStdString();
    // The password is never shown.
    EXPECT_FALSE(ui.messages[0].contains(QStringLiteral("not-the-password")));
}

}  // namespace
}  // namespace velka::test
