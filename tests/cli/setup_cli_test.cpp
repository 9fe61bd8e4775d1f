// `setup` as the real program, without a terminal: options and passwords from the environment
// or stdin, a database chosen badly refused with nothing written, then syncs that succeed on the
// folder it wrote.
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"

#include <QDir>
#include <QFile>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(SetupCommand, WritesTheSettingsAndASyncThenSucceeds) {
    DemoFolder demo(8);
    const QString home = demo.file(u"fresh-home/"_s);
    ASSERT_TRUE(QDir().mkpath(home));
    QProcessEnvironment env = cliEnvironment(demo.path());
    env.insert(u"ERP_PASS"_s, u"erp secret"_s);
    const auto cli = [&](QStringList arguments, const QByteArray& input = {}) {
        return runCli(QStringList{u"--home"_s, home} + arguments, env, input);
    };

    // The POS database chosen as the ERP's: refused, nothing written.
    const CliResult wrong =
        cli({u"setup"_s, u"--erp-database"_s, demo.file(u"pos.fdb"_s), u"--pos-database"_s, demo.file(u"pos.fdb"_s)});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(u"is the POS database"_s)) << wrong.err.toStdString();
    EXPECT_FALSE(QFile::exists(home + u"velka.ini"_s));

    // A password as an argument is a usage error; one from a variable that is not set names it.
    const CliResult argument = cli({u"setup"_s, u"--erp-password"_s, u"x"_s});
    EXPECT_EQ(argument.exitCode, 64);
    EXPECT_TRUE(argument.err.contains(u"never given as arguments"_s)) << argument.err.toStdString();
    const CliResult unset = cli({u"setup"_s, u"--pos-password-env"_s, u"NOT_SET_ANYWHERE"_s});
    EXPECT_EQ(unset.exitCode, 1);
    EXPECT_TRUE(unset.err.contains(u"NOT_SET_ANYWHERE"_s)) << unset.err.toStdString();

    const CliResult done = cli({u"setup"_s, u"--erp-database"_s, demo.file(u"erp.fdb"_s), u"--erp-password-env"_s,
                                u"ERP_PASS"_s, u"--pos-database"_s, demo.file(u"pos.fdb"_s)});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString() << done.out.toStdString();
    EXPECT_TRUE(done.out.contains(u"OK"_s)) << "the installation's checks follow: " << done.out.toStdString();
    const IniDocument settings = loadIniFile(home + u"settings.ini"_s);
    EXPECT_EQ(settings.value(u"DB"_s, u"password"_s), u"erp secret"_s);
    EXPECT_EQ(settings.value(u"DB"_s, u"path"_s), demo.file(u"erp.fdb"_s));
    EXPECT_FALSE(done.err.contains(u"erp secret"_s)) << "a password is never shown";
    EXPECT_FALSE(done.out.contains(u"erp secret"_s)) << "a password is never shown";

    for (const QString& command : {u"sync-products"_s, u"sync-docs"_s}) {
        const CliResult sync = cli({command});
        EXPECT_EQ(sync.exitCode, 0) << command.toStdString() << ": " << sync.err.toStdString();
    }

    // Again with the passwords on stdin (ERP line, POS line); the values not given stay.
    const CliResult again = cli({u"setup"_s, u"--passwords-stdin"_s}, "from stdin\npos from stdin\n");
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(loadIniFile(home + u"settings.ini"_s).value(u"DB"_s, u"password"_s), u"from stdin"_s);
    EXPECT_EQ(loadIniFile(home + u"velka.ini"_s).value(u"General"_s, u"dbpassword"_s), u"pos from stdin"_s);
    EXPECT_EQ(loadIniFile(home + u"velka.ini"_s).value(u"General"_s, u"dbdatabase"_s), demo.file(u"pos.fdb"_s));
}

}  // namespace
}  // namespace velka::test
