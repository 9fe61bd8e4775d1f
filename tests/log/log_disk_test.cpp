#include <QStringList>

#include "log_test_environment.h"

namespace velka::test {
namespace {

using LogDisk = LogDiskFixture;

QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

const QString kDashes = QString(65, QLatin1Char('-'));

TEST_F(LogDisk, StartsInactiveWithTimeStampsAndOneFilePerStart) {
    TLogDisk log(environment());
    EXPECT_EQ(log.FileNameFormat(), TFileNameFormat::ffDateTimeFormat);
    EXPECT_EQ(log.FileSavePath(), TFileSavePath::spLogDirectory);
    EXPECT_TRUE(log.LogWithTime());
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(log.ContinuousWrite());
    EXPECT_FALSE(log.IgnoreHeader());
    EXPECT_EQ(log.MaxLogFiles(), 0);
    EXPECT_EQ(log.instance(), 0);
    EXPECT_TRUE(log.LogFileName().isEmpty());
    EXPECT_TRUE(log.LogLines().isEmpty());
}

TEST_F(LogDisk, InactiveLogKeepsNothingWritesNothingAndCallsNoHandler) {
    int calls = 0;
    auto log = newDailyLog();
    log->setOnAddStringEvent([&](const QString&) { ++calls; });
    log->Log(QStringLiteral("ignored"));
    log->Close();
    EXPECT_TRUE(log->LogLines().isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QFile::exists(log->LogFileName()));
    EXPECT_FALSE(QDir(appData).exists());
}

TEST_F(LogDisk, DailyFileOfTheFirstRunningCopyHoldsEachEntryAtOnce) {
    auto log = newDailyLog();
    switchOn(*log, 1);
    EXPECT_EQ(log->LogFileName(), logFolder() + QStringLiteral("2024_01_151.log"));
    EXPECT_EQ(log->LogPath(), logFolder());

    log->Log(QStringLiteral("|Exception|boom|3171"));
    EXPECT_EQ(readFileBytes(log->LogFileName()), "13:05:09:042||Exception|boom|3171\r\n");
    now = now.addMSecs(1000);
    log->Log(QStringLiteral("maria|Σφάλμα|Η βάση δεν βρέθηκε|3171"));
    EXPECT_EQ(readFileBytes(log->LogFileName()),
              crlf({"13:05:09:042||Exception|boom|3171", "13:05:10:042|maria|Σφάλμα|Η βάση δεν βρέθηκε|3171"}));
}

TEST_F(LogDisk, EntriesAreCleanedToOneLine) {
    const std::pair<QString, QString> cases[] = {
        {"first\r\nsecond", "first  second"},
        {"a\nb\rc", "a b c"},
        {"  \t\x01 padded \x1f\r\n", "padded"},
        {"", ""},
        {"\r\n", ""},
        {QString::fromUtf8("\u00a0keeps no-break spaces\u00a0"),
         QString::fromUtf8("\u00a0keeps no-break spaces\u00a0")},
    };
    for (const auto& [input, expected] : cases) {
        QStringList seen;  // outlives the log, whose destructor may still call its handlers
        auto log = newLog();
        log->setOnAddStringEvent([&](const QString& text) { seen.append(text); });
        log->setActive(true);
        log->setIgnoreHeader(true);
        log->Log(input);
        log->setLogWithTime(false);
        log->Log(input);
        EXPECT_EQ(log->LogLines(), QStringList({"13:05:09:042|" + expected, expected})) << input.toStdString();
        EXPECT_EQ(seen, QStringList({expected, expected}));
    }
}

TEST_F(LogDisk, DailyFileIsReadBackSoTheDaysEntriesOfEarlierRunsSurvive) {
    {
        auto first = newDailyLog();
        switchOn(*first, 1);
        first->Log(QStringLiteral("first run"));
    }
    now = now.addSecs(3600);
    auto second = newDailyLog();
    switchOn(*second, 1);
    second->Log(QStringLiteral("second run"));
    EXPECT_EQ(readFileBytes(second->LogFileName()), crlf({"13:05:09:042|first run", "14:05:09:042|second run"}));
}

TEST_F(LogDisk, ReadBackAcceptsEveryLineBreak) {
    QDir().mkpath(logFolder());
    writeFileBytes(logFolder() + "2024_01_15.log", "one\r\ntwo\nthree\rfour");
    auto log = newDailyLog();
    EXPECT_EQ(log->LogLines(), QStringList({"one", "two", "three", "four"}));
}

TEST_F(LogDisk, SecondLoadedWithAnExistingDailyFileReadsItAndWritesNothing) {
    const QString path = logFolder() + QStringLiteral("2024_01_152.log");
    QDir().mkpath(logFolder());
    writeFileBytes(path, "10:00:00:000|earlier\n");
    int saves = 0;
    auto log = newDailyLog();
    log->setOnSaveEvent([&](TLogDisk&) { ++saves; });
    switchOn(*log, 2);
    EXPECT_EQ(log->LogLines(), QStringList({"10:00:00:000|earlier"}));
    EXPECT_EQ(readFileBytes(path), "10:00:00:000|earlier\n");
    EXPECT_EQ(saves, 0);
}

TEST_F(LogDisk, SecondLoadedWithoutAFileSavesTheLinesInMemoryUnderTheNewName) {
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->Log(QStringLiteral("before the instance number"));
    switchOn(*log, 2);
    EXPECT_EQ(log->LogFileName(), logFolder() + QStringLiteral("2024_01_152.log"));
    EXPECT_EQ(readFileBytes(log->LogFileName()), crlf({"13:05:09:042|before the instance number"}));
}

TEST_F(LogDisk, NewFileStartsWithTheHeaderAndEndsWithTheFooter) {
    auto log = newLog();
    log->setActive(true);
    log->Loaded();
    EXPECT_EQ(log->LogFileName(), logFolder() + QStringLiteral("2024_01_15_13_05_09.log"));
    log->Log(QStringLiteral("started"));
    const QString path = log->LogFileName();
    log->Close();
    EXPECT_EQ(readFileBytes(path),
              crlf({"Application:velkaconnector.exe", "Path:" + scratch.file("bin/"), "UserName:maria",
                    "ComputerName:POS-01", kDashes, "13:05:09:042|started", kDashes}));
}

TEST_F(LogDisk, WithoutContinuousWriteEntriesReachTheFileAtClose) {
    auto log = newLog();
    log->setIgnoreHeader(true);
    log->setActive(true);
    log->Loaded();
    log->Log(QStringLiteral("held"));
    EXPECT_EQ(readFileBytes(log->LogFileName()), "");
    log->Close();
    EXPECT_EQ(readFileBytes(log->LogFileName()), "13:05:09:042|held\r\n");
}

TEST_F(LogDisk, ProgramFolderSchemeNamesTheFileAfterTheProgram) {
    auto log = newLog();
    log->setFileNameFormat(TFileNameFormat::ffAppNameFormat);
    log->setFileSavePath(TFileSavePath::spAppDirectory);
    log->setIgnoreHeader(true);
    log->setInstance(3);
    log->setActive(true);
    log->Loaded();
    EXPECT_EQ(log->LogFileName(), scratch.file("bin/velkaconnector3.log"));
    EXPECT_TRUE(QFile::exists(log->LogFileName()));
}

TEST_F(LogDisk, ProgramSchemesSwitchPruningOffUntilSetAgain) {
    const std::pair<const char*, std::function<void(TLogDisk&)>> cases[] = {
        {"program folder", [](TLogDisk& l) { l.setFileSavePath(TFileSavePath::spAppDirectory); }},
        {"program name", [](TLogDisk& l) { l.setFileNameFormat(TFileNameFormat::ffAppNameFormat); }},
    };
    for (const auto& [what, apply] : cases) {
        auto log = newLog();
        log->setMaxLogFiles(10);
        apply(*log);
        EXPECT_EQ(log->MaxLogFiles(), 0) << what;
        log->setMaxLogFiles(5);
        EXPECT_EQ(log->MaxLogFiles(), 5) << what;
    }
    auto log = newLog();
    log->setMaxLogFiles(10);
    log->setFileNameFormat(TFileNameFormat::ffDateFormat);
    log->setFileSavePath(TFileSavePath::spLogDirectory);
    EXPECT_EQ(log->MaxLogFiles(), 10);
}

TEST_F(LogDisk, CloseDeletesTheOldestLogFilesBeyondTheMaximum) {
    QDir().mkpath(logFolder() + "2024_01_01.log");  // a folder, never counted
    for (const char* name : {"2024_01_11.log", "2024_01_12.log", "2024_01_13.log", "2024_01_14.log", "notes.txt"})
        writeFileBytes(logFolder() + name, "x\r\n");
    auto log = newDailyLog();
    log->setMaxLogFiles(3);
    switchOn(*log, 0);
    log->Close();
    const QStringList left = QDir(logFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"2024_01_01.log", "2024_01_13.log", "2024_01_14.log", "2024_01_15.log", "notes.txt"}));
}

TEST_F(LogDisk, WithoutAMaximumEveryLogFileStays) {
    for (const char* name : {"2024_01_11.log", "2024_01_12.log"}) {
        QDir().mkpath(logFolder());
        writeFileBytes(logFolder() + name, "x\r\n");
    }
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->Close();
    EXPECT_EQ(QDir(logFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(LogDisk, SaveHandlerRunsAfterEachSave) {
    QStringList seen;  // outlives the log, whose destructor saves once more
    auto log = newDailyLog();
    log->setOnSaveEvent([&](TLogDisk& sender) { seen.append(readFileBytes(sender.LogFileName())); });
    switchOn(*log, 0);
    log->Log(QStringLiteral("one"));
    EXPECT_EQ(seen, QStringList({"", "13:05:09:042|one\r\n"}));
}

TEST_F(LogDisk, FileWithAByteOrderMarkKeepsItsEncoding) {
    const QString path = logFolder() + QStringLiteral("2024_01_15.log");
    QDir().mkpath(logFolder());
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    writeFileBytes(path, utf16.encode(QStringLiteral("10:00:00:000|Καλημέρα\r\n")));
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->Log(QStringLiteral("νέα"));
    QStringEncoder expected(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    EXPECT_EQ(readFileBytes(path),
              QByteArray(expected.encode(QStringLiteral("10:00:00:000|Καλημέρα\r\n13:05:09:042|νέα\r\n"))));
}

}  // namespace
}  // namespace velka::test
