// The desktop program itself, started on a demo folder with the offscreen platform: a stop
// signal closes it in order, also while a box waits for a click, and it ends with exit code 0
// within seconds.
#include "cli/commands.h"
#include "tests/support/scratch_dir.h"
#include "util/ini_file.h"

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

    // The last case leaves an error box of the activation open when the signal comes.
    for (const auto& [signal, port] :
         {std::pair{SIGTERM, "3050"}, std::pair{SIGINT, "3050"}, std::pair{SIGTERM, "x"}}) {
        SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGINT") + " dbport " + port);
        IniReadWrite(dir.file(u"velka.ini"_s), u"General"_s, u"dbport"_s, QString::fromLatin1(port), SettingMode::save);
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
        ASSERT_TRUE(program.waitForFinished(5000)) << "the program did not end within seconds";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }
    std::fclose(sink);
}

TEST(DesktopProgram, AStopSignalEndsItWhileTheStartUpsBoxWaitsForAClick) {
    // A folder without the ERP's files: the start-up says so in a box before the window shows.
    ScratchDir dir;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VELKA_HOME"_s, dir.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VELKA_DESKTOP_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(3000)) << program.readAll().toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000)) << "the program did not end within seconds";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

}  // namespace
}  // namespace velka::test
