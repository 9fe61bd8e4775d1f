// A disk log on a pinned machine: a fixed clock, APPDATA in a scratch folder, a program file
// "velkaconnector.exe" in <scratch>/bin/, the title "Velka Connector", user "maria" on "POS-01".
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "log/log_disk.h"
#include "tests/support/scratch_dir.h"

namespace velka::test {

class LogDiskFixture : public testing::Test {
protected:
    LogEnvironment environment() {
        LogEnvironment env;
        env.now = [this] { return now; };
        env.variable = [this](const char* name) { return QByteArray(name) == "APPDATA" ? appData : QString(); };
        env.programFilePath = [this] { return scratch.file(QStringLiteral("bin/velkaconnector.exe")); };
        env.applicationTitle = [] { return QStringLiteral("Velka Connector"); };
        env.userName = [] { return QStringLiteral("maria"); };
        env.computerName = [] { return QStringLiteral("POS-01"); };
        return env;
    }

    std::unique_ptr<DiskLog> newLog() { return std::make_unique<DiskLog>(environment()); }

    // The log as the ERP data module configures it: one file per day, time on each entry,
    // no header, every entry saved at once, still inactive.
    std::unique_ptr<DiskLog> newDailyLog() {
        auto log = newLog();
        log->setFileNameFormat(LogFileNaming::daily);
        log->setFileSavePath(LogFolder::userDataFolder);
        log->setLogWithTime(true);
        log->setIgnoreHeader(true);
        log->setContinuousWrite(true);
        log->setActive(false);
        log->load();
        return log;
    }

    // Switches the log on with an instance number, as the data module does at start-up.
    static void switchOn(DiskLog& log, int instance) {
        log.setActive(true);
        log.setInstance(instance);
        log.load();
    }

    QString logFolder() const { return appData + QStringLiteral("/QWT systems/Logs/Velka/Connector/"); }

    ScratchDir scratch;
    QString appData = scratch.file(QStringLiteral("appdata"));
    QDateTime now{QDate(2024, 1, 15), QTime(13, 5, 9, 42)};
};

}  // namespace velka::test
