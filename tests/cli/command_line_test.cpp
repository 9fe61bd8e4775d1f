// The command-line conventions of the real program: --version, --help with the program's name,
// and exit code 64 with an error on stderr for every kind of usage error.
#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/support/scratch_dir.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each call starts a new process on an empty scratch folder, so version and help have to work
// without any settings.
TEST(CommandLineTest, VersionAndHelpSucceedAndNameTheProgramNotItsPath) {
    ScratchDir dir;
    const CliResult version = runCli({u"--version"_s}, cliEnvironment(dir.path()));
    EXPECT_EQ(version.exitCode, 0);
    // Pins the program name and the major version 1 only; a new minor version does not break the
    // test.
    EXPECT_TRUE(version.out.startsWith(u"velkaconnector-cli 1."_s)) << version.out.toStdString();

    const CliResult help = runCli({u"--help"_s}, cliEnvironment(dir.path()));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(u"Usage: velkaconnector-cli "_s)) << help.out.toStdString();
    // A usage line built from the path the program was started with would have a slash in front of
    // the name.
    EXPECT_FALSE(help.out.contains(u"/velkaconnector-cli"_s));
    EXPECT_TRUE(help.out.contains(u"--now"_s));

    // COMMAND --help: that command's part, the common options and the exit codes.
    const CliResult status = runCli({u"status"_s, u"--help"_s}, cliEnvironment(dir.path()));
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith(u"Usage: velkaconnector-cli "_s)) << status.out.toStdString();
    EXPECT_TRUE(status.out.contains(u"next timer"_s)) << status.out.toStdString();
    // The general help above does list --now, so its absence here shows that the help of one
    // command leaves out options of the others.
    EXPECT_FALSE(status.out.contains(u"--now"_s)) << "watch's option in the help of status";
    EXPECT_TRUE(status.out.contains(u"--home DIR"_s));
    EXPECT_TRUE(status.out.contains(u"74 "_s));
    const CliResult setup = runCli({u"setup"_s, u"-h"_s}, cliEnvironment(dir.path()));
    EXPECT_TRUE(setup.out.contains(u"--passwords-stdin"_s)) << setup.out.toStdString();
    const CliResult sync = runCli({u"sync-products"_s, u"--help"_s}, cliEnvironment(dir.path()));
    EXPECT_TRUE(sync.out.contains(u"--dry-run"_s)) << sync.out.toStdString();
    EXPECT_TRUE(sync.out.contains(u"--json"_s)) << sync.out.toStdString();
}

// The scratch folder holds no velka.ini, a state in which a well-formed status exits with 66.
// Getting 64 therefore also shows that the arguments are judged before the folder is looked at.
TEST(CommandLineTest, EveryUsageErrorExits64WithAnErrorOnStderr) {
    struct Case {
        QStringList arguments;
        // A fragment that must occur somewhere in stderr, not the whole message.
        const char* words;
    };
    // The rows cover a missing or unknown command, unknown options, missing or surplus values,
    // surplus arguments, options of another command and values out of range. Month 13 is no date,
    // 70000 is above the highest port 65535, and 2025-03-05 lies after 2025-03-01. The last row
    // shows that --help does not rescue an unknown command.
    const Case cases[] = {
        {{}, "no command"},
        {{u"sync-everything"_s}, "unknown command"},
        {{u"--bogus"_s, u"sync-docs"_s}, "unknown option '--bogus'"},
        {{u"sync-docs"_s, u"--home"_s}, "--home needs a value"},
        {{u"sync-docs"_s, u"extra"_s}, "'extra'"},
        {{u"demo"_s, u"a"_s, u"b"_s}, "'b'"},
        {{u"history"_s, u"--yes"_s}, "does not take the option --yes"},
        {{u"history"_s, u"--last"_s, u"0"_s}, "--last needs a whole number"},
        {{u"status"_s, u"--json=1"_s}, "takes no value"},
        {{u"verify"_s, u"--from"_s, u"2025-13-01"_s}, "--from needs a date as YYYY-MM-DD"},
        {{u"verify"_s, u"--from=2025-03-05"_s, u"--to=2025-03-01"_s}, "after the last day 2025-03-01"},
        {{u"sync-docs"_s, u"--verbose"_s}, "--verbose goes with --dry-run"},
        {{u"doctor"_s, u"--from"_s, u"2025-03-01"_s}, "does not take the option --from"},
        {{u"reset-sync"_s, u"--dry-run"_s}, "does not take the option --dry-run"},
        {{u"sync-docs"_s, u"--dry-run"_s, u"--json"_s}, "--json goes with a real run"},
        {{u"setup"_s, u"--erp-password"_s, u"secret"_s}, "never given as arguments"},
        {{u"setup"_s, u"--pos-password=secret"_s}, "never given as arguments"},
        {{u"setup"_s, u"--erp-port"_s, u"70000"_s}, "--erp-port needs a port number"},
        {{u"status"_s, u"--erp-database"_s, u"x"_s}, "does not take the option --erp-database"},
        {{u"frobnicate"_s, u"--help"_s}, "unknown command 'frobnicate'"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // The rows share the same checks, so the trace is what tells which arguments failed.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliResult result = runCli(c.arguments, cliEnvironment(dir.path()));
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_TRUE(result.err.startsWith(u"velkaconnector-cli: error: "_s)) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.words))) << result.err.toStdString();
        // Errors stay off stdout, where a script would take them for results.
        EXPECT_TRUE(result.out.isEmpty());
        // Two rows pass this word as a password: the refusal has to name the problem without
        // repeating the value.
        EXPECT_FALSE(result.err.contains(u"secret"_s)) << "a password given as an argument is echoed";
    }
}

}  // namespace
}  // namespace velka::test
