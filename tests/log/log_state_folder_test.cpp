// The daily log where Linux keeps logs: the folder from the environment (a service's logs or
// state folder, XDG_STATE_HOME, ~/.local/state), one file per ISO date shared by every running
// copy, lines with the date, time and level in front of the unchanged entry, and day files
// older than keep_days deleted.
#include "log/log_disk.h"
#include "log/log_file_name.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(StateLogFolder, TakesTheFirstPlaceTheEnvironmentNames) {
    struct Case {
        std::map<QByteArray, QString> variables;
        QString folder;
    } cases[] = {
        {{{"LOGS_DIRECTORY", u"/var/log/velkaconnector"_s}, {"STATE_DIRECTORY", u"/var/lib/velkaconnector"_s}},
         u"/var/log/velkaconnector/"_s},
        {{{"LOGS_DIRECTORY", u"/var/log/a:/var/log/b"_s}}, u"/var/log/a/"_s},
        {{{"STATE_DIRECTORY", u"/var/lib/velkaconnector"_s}, {"HOME", u"/home/maria"_s}},
         u"/var/lib/velkaconnector/logs/"_s},
        {{{"XDG_STATE_HOME", u"/home/maria/state"_s}, {"HOME", u"/home/maria"_s}},
         u"/home/maria/state/velkaconnector/logs/"_s},
        {{{"XDG_STATE_HOME", u"relative"_s}, {"HOME", u"/home/maria"_s}},
         u"/home/maria/.local/state/velkaconnector/logs/"_s},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        const QString folder = stateLogFolder([&](const char* name) {
            const auto it = c.variables.find(QByteArray(name));
            return it == c.variables.end() ? QString() : it->second;
        });
        EXPECT_EQ(folder, c.folder);
    }
}

TEST(StateLogFolder, OneIsoDatedFilePerDayWithLevelsAndOldDaysPruned) {
    ScratchDir scratch;
    const QString state = scratch.file(u"state"_s);
    const QString folder = state + u"/velkaconnector/logs/"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // Day files of other days, and a file that is no day file: only day files too old go.
    for (const QString& name : {u"2024-01-01.log"_s, u"2024-01-06.log"_s, u"notes.log"_s}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDateTime now(QDate(2024, 1, 15), QTime(13, 5, 9, 42));
    LogEnvironment env;
    env.now = [&] { return now; };
    env.variable = [&](const char* name) {
        return QByteArray(name) == "XDG_STATE_HOME" ? state : QByteArray(name) == "HOME" ? scratch.path() : QString();
    };
    env.programFilePath = [] { return u"/usr/bin/velkaconnector-cli"_s; };
    env.applicationTitle = [] { return u"velkaconnector-cli"_s; };
    env.userName = [] { return u"maria"_s; };
    env.computerName = [] { return u"pos-01"_s; };

    DiskLog log(env);
    log.setFileNameFormat(LogFileNaming::isoDaily);
    log.setFileSavePath(LogFolder::stateFolder);
    log.setIgnoreHeader(true);
    log.setContinuousWrite(true);
    log.setKeepDays(10);
    log.setActive(true);
    log.setInstance(2);  // a second running copy shares the day's file
    log.load();
    log.write(u"maria|Είσοδος|2307"_s);
    log.write(u"maria|EIBCError|lost|3171"_s, LogLevel::error);
    EXPECT_EQ(log.fileName(), folder + u"2024-01-15.log"_s);
    EXPECT_FALSE(QFile::exists(folder + u"2024-01-01.log"_s)) << "older than 10 days";
    EXPECT_TRUE(QFile::exists(folder + u"2024-01-06.log"_s));
    EXPECT_TRUE(QFile::exists(folder + u"notes.log"_s));

    // The next day goes into its own file, and the day beyond keep_days goes.
    now = now.addDays(1);
    log.write(u"next day"_s, LogLevel::warning);
    log.close();
    EXPECT_FALSE(QFile::exists(folder + u"2024-01-06.log"_s)) << "older than 10 days on the 16th";

    QFile first(folder + u"2024-01-15.log"_s);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(first.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u" / "_s).toStdString();
    EXPECT_EQ(lines[0].trimmed(), u"2024-01-15 13:05:09.042 INFO|maria|Είσοδος|2307"_s);
    EXPECT_EQ(lines[1].trimmed(), u"2024-01-15 13:05:09.042 ERROR|maria|EIBCError|lost|3171"_s);
    QFile second(folder + u"2024-01-16.log"_s);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(second.readAll()).trimmed(), u"2024-01-16 13:05:09.042 WARN|next day"_s);
}

}  // namespace
}  // namespace velka::test
