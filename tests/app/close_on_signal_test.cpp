// The desktop program itself, started on a demo folder with the offscreen platform: a stop
// signal closes it as its close button does, and it ends with exit code 0.
#include "cli/commands.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdio>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(DesktopProgram, AStopSignalClosesItInOrder) {
    ScratchDir dir;
    std::FILE* sink = std::tmpfile();
    cli::TerminalUi ui{sink};
    tools::PosDataOptions small;
    small.customers = 6;
    small.orders = 10;
    small.products = 8;
    small.ingredients = 3;
    ASSERT_EQ(cli::demo(dir.path(), ui, small), exitStatus(ExitCode::success));

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VELKA_HOME"_s, dir.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VELKA_DESKTOP_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Let it come up: data module, window, activation.
        EXPECT_FALSE(program.waitForFinished(3000)) << program.readAll().toStdString();
        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
    std::fclose(sink);
}

}  // namespace
}  // namespace velka::test
