/*
 * Checks how a file is opened with its arguments. The argument list is brought to exactly eight
 * entries, which are quoted into one line or handed to a started program; a document goes to the
 * document opener instead. For the launches a shell script plays the program or the opener and
 * records what it receives, and the test then waits for that record to appear.
 */
#include "util/shell_open.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "tests/support/scratch_dir.h"
#include "tests/util/system_environment_guard.h"

namespace velka {
namespace {

TEST(ShellParameterText, WithNoArgumentsIsEightQuotedSingleSpaces) {
    EXPECT_EQ(shellParameterText({}), QStringLiteral("\" \" \" \" \" \" \" \" \" \" \" \" \" \" \" \""));
}

TEST(ShellArguments, BlankArgumentsBecomeOneSpaceAndOnlyEightAreKept) {
    // Only wholly blank entries turn into one space; " b " keeps its own spaces. A short list is
    // filled up to eight, and below a ninth entry is dropped.
    EXPECT_EQ(ShellArguments({QStringLiteral("a"), QString(), QStringLiteral("   "), QStringLiteral(" b ")}),
              (QStringList{"a", " ", " ", " b ", " ", " ", " ", " "}));
    EXPECT_EQ(ShellArguments({"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(shellParameterText({QStringLiteral("a b")}),
              QStringLiteral("\"a b\" \" \" \" \" \" \" \" \" \" \" \" \" \" \""));
}

// A shell script that writes the arguments it was started with into a file, one per line.
class RecordingScript {
public:
    RecordingScript() {
        // The script writes to a .tmp file and renames it when complete, because arguments() waits
        // only until the output exists and could otherwise read half a record. printf repeats its
        // format for each argument, and the quoted "$@" keeps arguments of one space.
        test::writeFileBytes(path(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(output()) +
                                         ".tmp\" && mv \"" + QFile::encodeName(output()) + ".tmp\" \"" +
                                         QFile::encodeName(output()) + "\"\n");
        QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ExeOwner);
    }
    QString path() const { return dir_.file(QStringLiteral("record.sh")); }
    QString output() const { return dir_.file(QStringLiteral("arguments.txt")); }
    QString folder() const { return dir_.path(); }

    // The recorded arguments, waiting up to five seconds for the script to run.
    QStringList arguments() const {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(output()) && timer.elapsed() < 5000) QThread::msleep(20);
        QStringList lines = QString::fromUtf8(test::readFileBytes(output())).split(QLatin1Char('\n'));
        // The newline after the last argument leaves one empty piece behind the split, which is
        // not an argument.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

private:
    test::ScratchDir dir_;
};

TEST(ShellOpenFile, StartsAProgramWithItsEightArguments) {
    RecordingScript script;
    shellOpenFile(script.path(), {QStringLiteral("--flag"), QString()});
    EXPECT_EQ(script.arguments(), (QStringList{"--flag", " ", " ", " ", " ", " ", " ", " "}));
}

TEST(ShellOpenFile, HandsADocumentAloneToTheDocumentOpener) {
    test::SystemEnvironmentGuard env;
    RecordingScript opener;
    env->documentOpener = opener.path();
    const QString page = opener.folder() + QStringLiteral("db_error_gr.htm");
    test::writeFileBytes(page, "<html></html>");
    // As on a share mounted from Windows, where every file carries the executable bit.
    QFile::setPermissions(page, QFile::permissions(page) | QFileDevice::ExeOwner);
    // The page is executable and still must not be started as a program, so the permission bit
    // alone cannot decide.
    shellOpenFile(page);
    // The opener gets the path as its only argument, without the filling up to eight that a
    // program gets.
    EXPECT_EQ(opener.arguments(), QStringList{page});
}

}  // namespace
}  // namespace velka
