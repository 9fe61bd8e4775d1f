// remember-sign-in as a service's login uses it: an ERP with users refuses the syncs until the
// login remembers an ERP user, and only a name and password the ERP's users hold are remembered.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "db/connection.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/support/test_database.h"
#include "util/scramble_text.h"
#include "util/system.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The same sync-products command runs at the start and near the end, refused and then accepted,
// with only remember-sign-in calls in between. That shows the remembered user is what makes the
// difference.
TEST(CliSignIn, OnlyAnErpUsersNameAndPasswordAreRememberedAndThenTheSyncsRun) {
    DemoFolder demo(5);
    {
        // The connection lives only in this block, so it is gone before the program opens the same
        // database file.
        db::Connection erp(embeddedParams(demo.file(u"erp.fdb"_s)));
        erp.open();
        erp.execute(u"insert into \"xrhstes\" (\"Aa\", \"Onoma\", \"Kvdikos\", \"Dikaivmata\") values (?, ?, ?, ?)"_s,
                    {1, u"Μαρία"_s, u"κωδικός 7"_s, 1});
    }
    const QProcessEnvironment env = cliEnvironment(demo.path());
    const QStringList home{u"--home"_s, demo.path()};
    // Both %1 places take the same name: a login called ana gives personal/ana/ana.prv.
    const QString signInFile = demo.file(u"personal/%1/%1.prv"_s.arg(currentUserName()));

    const CliResult refused = runCli(home + QStringList{u"sync-products"_s}, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u"does not match an ERP user"_s)) << refused.err.toStdString();

    // One case has the right name with a wrong password, the other the right password with the
    // name in capitals and without its accent. Both must be refused, so the name has to match
    // exactly.
    for (const auto& [user, password] : {std::pair{u"Μαρία"_s, "wrong"}, std::pair{u"ΜΑΡΙΑ"_s, "κωδικός 7"}}) {
        const CliResult wrong =
            runCli(home + QStringList{u"remember-sign-in"_s, user}, env, QByteArray(password) + '\n');
        EXPECT_EQ(wrong.exitCode, 1) << user.toStdString();
        EXPECT_TRUE(wrong.err.contains(u"no user %1 with that password"_s.arg(user))) << wrong.err.toStdString();
        // A missing file, a missing key and an empty value all count as nothing remembered.
        EXPECT_EQ(loadIniFile(signInFile).value(u"Login"_s, u"username"_s).value_or(QString()), QString());
    }

    const CliResult remembered =
        runCli(home + QStringList{u"remember-sign-in"_s, u"Μαρία"_s}, env, u"κωδικός 7\n"_s.toUtf8());
    ASSERT_EQ(remembered.exitCode, 0) << remembered.err.toStdString();
    const IniDocument file = loadIniFile(signInFile);
    const QString key = currentUserName();
    // Both values are stored scrambled with the login's name as the key, so the same key is needed
    // to read them back.
    EXPECT_EQ(scrambleText(file.value(u"Login"_s, u"username"_s).value_or(QString()), key, Scramble::decode),
              u"Μαρία"_s);
    EXPECT_EQ(scrambleText(file.value(u"Login"_s, u"password"_s).value_or(QString()), key, Scramble::decode),
              u"κωδικός 7"_s);
    // Masks the two read bits out of the permissions: neither the group nor others may read the
    // file.
    EXPECT_EQ(QFileInfo(signInFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(runCli(home + QStringList{u"sync-products"_s}, env).exitCode, 0);

    // Without a user name it is a usage error, 64, unlike the 1 of a refused password.
    EXPECT_EQ(runCli(home + QStringList{u"remember-sign-in"_s}, env).exitCode, 64);
}

}  // namespace
}  // namespace velka::test
