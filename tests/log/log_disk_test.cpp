/*
 * Drives a DiskLog against a scratch folder with a pinned clock and compares what it keeps in
 * memory and leaves on disk with exact lines and bytes. A case builds its log with newLog or
 * newDailyLog, which already loads once while inactive, and usually turns it on with switchOn:
 * active first, then the instance number, then another load under the name that number gives. The
 * fixture's now and appData are read through callbacks, so moving now changes the stamp of the
 * next entry in a log that already exists.
 */
#include <QStringList>

#include "log_test_environment.h"

namespace velka::test {
namespace {

using diskLog = LogDiskFixture;

// The last line gets its break too, so crlf({"a", "b"}) is "a\r\nb\r\n". The text is UTF-8 without
// a byte order mark.
QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

const QString kDashes = QString(65, QLatin1Char('-'));

TEST_F(diskLog, StartsInactiveWithTimeStampsAndOneFilePerStart) {
    DiskLog log(environment());
    EXPECT_EQ(log.fileNameFormat(), LogFileNaming::perStartDateTime);
    EXPECT_EQ(log.fileSavePath(), LogFolder::userDataFolder);
    EXPECT_TRUE(log.logWithTime());
    EXPECT_FALSE(log.isActive());
    EXPECT_FALSE(log.continuousWrite());
    EXPECT_FALSE(log.ignoreHeader());
    EXPECT_EQ(log.maxLogFiles(), 0);
    EXPECT_EQ(log.instance(), 0);
    EXPECT_TRUE(log.fileName().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

// newDailyLog has already called load(), so the last check also shows that loading an inactive log
// does not create the folder.
TEST_F(diskLog, InactiveLogKeepsNothingWritesNothingAndCallsNoHandler) {
    int calls = 0;
    auto log = newDailyLog();
    log->setOnLineAdded([&](const QString&) { ++calls; });
    log->write(QStringLiteral("ignored"));
    log->close();
    EXPECT_TRUE(log->lines().isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QFile::exists(log->fileName()));
    EXPECT_FALSE(QDir(appData).exists());
}

TEST_F(diskLog, DailyFileOfTheFirstRunningCopyHoldsEachEntryAtOnce) {
    auto log = newDailyLog();
    switchOn(*log, 1);
    // The instance follows the date without a separator: 2024_01_15 and 1 give 2024_01_151.log.
    EXPECT_EQ(log->fileName(), logFolder() + QStringLiteral("2024_01_151.log"));
    EXPECT_EQ(log->folder(), logFolder());

    log->write(QStringLiteral("|Exception|boom|3171"));
    // The two bars are the one that ends the time stamp and the one the entry itself starts with.
    // The file can be compared before close() because newDailyLog turns continuous writing on.
    EXPECT_EQ(readFileBytes(log->fileName()), "13:05:09:042||Exception|boom|3171\r\n");
    now = now.addMSecs(1000);
    log->write(QStringLiteral("maria|Σφάλμα|Η βάση δεν βρέθηκε|3171"));
    EXPECT_EQ(readFileBytes(log->fileName()),
              crlf({"13:05:09:042||Exception|boom|3171", "13:05:10:042|maria|Σφάλμα|Η βάση δεν βρέθηκε|3171"}));
}

TEST_F(diskLog, EntriesAreCleanedToOneLine) {
    // Each line break or control character inside the text becomes one blank, so "\r\n" leaves
    // two. Blanks and control characters at the ends are dropped, but no-break spaces stay, which
    // rules out QString::trimmed(), as that removes them.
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
        log->setOnLineAdded([&](const QString& text) { seen.append(text); });
        log->setActive(true);
        log->setIgnoreHeader(true);
        log->write(input);
        log->setLogWithTime(false);
        log->write(input);
        // An entry that cleans down to nothing is still kept: "\r\n" gives the lines
        // "13:05:09:042|" and "".
        EXPECT_EQ(log->lines(), QStringList({"13:05:09:042|" + expected, expected})) << input.toStdString();
        // The handler gets the cleaned text without the stamp, so both writes report the same
        // string whether or not time is on.
        EXPECT_EQ(seen, QStringList({expected, expected}));
    }
}

TEST_F(diskLog, DailyFileIsReadBackSoTheDaysEntriesOfEarlierRunsSurvive) {
    {
        auto first = newDailyLog();
        switchOn(*first, 1);
        first->write(QStringLiteral("first run"));
    }
    // One hour later is still the same day, so the second log arrives at the same file name. The
    // first log is already destroyed here, so its last save cannot overwrite the second run's
    // entry.
    now = now.addSecs(3600);
    auto second = newDailyLog();
    switchOn(*second, 1);
    second->write(QStringLiteral("second run"));
    EXPECT_EQ(readFileBytes(second->fileName()), crlf({"13:05:09:042|first run", "14:05:09:042|second run"}));
}

TEST_F(diskLog, ReadBackAcceptsEveryLineBreak) {
    QDir().mkpath(logFolder());
    // "\r\n" has to count as one break, or an empty line would appear between "one" and "two". The
    // last line has no break and is still read.
    writeFileBytes(logFolder() + "2024_01_15.log", "one\r\ntwo\nthree\rfour");
    auto log = newDailyLog();
    EXPECT_EQ(log->lines(), QStringList({"one", "two", "three", "four"}));
}

TEST_F(diskLog, SecondLoadedWithAnExistingDailyFileReadsItAndWritesNothing) {
    const QString path = logFolder() + QStringLiteral("2024_01_152.log");
    QDir().mkpath(logFolder());
    writeFileBytes(path, "10:00:00:000|earlier\n");
    int saves = 0;
    auto log = newDailyLog();
    log->setOnSaved([&](DiskLog&) { ++saves; });
    switchOn(*log, 2);
    EXPECT_EQ(log->lines(), QStringList({"10:00:00:000|earlier"}));
    // The seeded file ends in a bare "\n". A save would write "\r\n", so unchanged bytes show that
    // load() only read it.
    EXPECT_EQ(readFileBytes(path), "10:00:00:000|earlier\n");
    EXPECT_EQ(saves, 0);
}

TEST_F(diskLog, SecondLoadedWithoutAFileSavesTheLinesInMemoryUnderTheNewName) {
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->write(QStringLiteral("before the instance number"));
    switchOn(*log, 2);
    EXPECT_EQ(log->fileName(), logFolder() + QStringLiteral("2024_01_152.log"));
    // Nothing is written after the second switchOn, so load() itself must have saved the line kept
    // in memory to the file of instance 2.
    EXPECT_EQ(readFileBytes(log->fileName()), crlf({"13:05:09:042|before the instance number"}));
}

TEST_F(diskLog, NewFileStartsWithTheHeaderAndEndsWithTheFooter) {
    auto log = newLog();
    log->setActive(true);
    log->load();
    EXPECT_EQ(log->fileName(), logFolder() + QStringLiteral("2024_01_15_13_05_09.log"));
    log->write(QStringLiteral("started"));
    const QString path = log->fileName();
    log->close();
    // Header and footer lines carry no time stamp although time is on by default. The footer is
    // the same row of 65 dashes that closes the header.
    EXPECT_EQ(readFileBytes(path),
              crlf({"Application:velkaconnector.exe", "Path:" + scratch.file("bin/"), "UserName:maria",
                    "ComputerName:POS-01", kDashes, "13:05:09:042|started", kDashes}));
}

TEST_F(diskLog, WithoutContinuousWriteEntriesReachTheFileAtClose) {
    auto log = newLog();
    log->setIgnoreHeader(true);
    log->setActive(true);
    log->load();
    log->write(QStringLiteral("held"));
    // load() leaves the file empty, and the entry waits in memory until close().
    EXPECT_EQ(readFileBytes(log->fileName()), "");
    log->close();
    EXPECT_EQ(readFileBytes(log->fileName()), "13:05:09:042|held\r\n");
}

TEST_F(diskLog, ProgramFolderSchemeNamesTheFileAfterTheProgram) {
    auto log = newLog();
    log->setFileNameFormat(LogFileNaming::programName);
    log->setFileSavePath(LogFolder::programFolder);
    log->setIgnoreHeader(true);
    log->setInstance(3);
    log->setActive(true);
    log->load();
    EXPECT_EQ(log->fileName(), scratch.file("bin/velkaconnector3.log"));
    EXPECT_TRUE(QFile::exists(log->fileName()));
}

TEST_F(diskLog, ProgramSchemesSwitchPruningOffUntilSetAgain) {
    // Either setter resets the maximum to 0, so a caller who wants pruning with these schemes must
    // set the maximum after them.
    const std::pair<const char*, std::function<void(DiskLog&)>> cases[] = {
        {"program folder", [](DiskLog& l) { l.setFileSavePath(LogFolder::programFolder); }},
        {"program name", [](DiskLog& l) { l.setFileNameFormat(LogFileNaming::programName); }},
    };
    for (const auto& [what, apply] : cases) {
        auto log = newLog();
        log->setMaxLogFiles(10);
        apply(*log);
        EXPECT_EQ(log->maxLogFiles(), 0) << what;
        log->setMaxLogFiles(5);
        EXPECT_EQ(log->maxLogFiles(), 5) << what;
    }
    auto log = newLog();
    log->setMaxLogFiles(10);
    log->setFileNameFormat(LogFileNaming::daily);
    log->setFileSavePath(LogFolder::userDataFolder);
    EXPECT_EQ(log->maxLogFiles(), 10);
}

TEST_F(diskLog, CloseDeletesTheOldestLogFilesBeyondTheMaximum) {
    QDir().mkpath(logFolder() + "2024_01_01.log");  // a folder, never counted
    for (const char* name : {"2024_01_11.log", "2024_01_12.log", "2024_01_13.log", "2024_01_14.log", "notes.txt"})
        writeFileBytes(logFolder() + name, "x\r\n");
    auto log = newDailyLog();
    // Today's file counts towards the maximum: four old files and 2024_01_15.log make five, so the
    // 11th and 12th go. notes.txt is left out of the count because it has no .log ending.
    log->setMaxLogFiles(3);
    switchOn(*log, 0);
    log->close();
    const QStringList left = QDir(logFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"2024_01_01.log", "2024_01_13.log", "2024_01_14.log", "2024_01_15.log", "notes.txt"}));
}

TEST_F(diskLog, WithoutAMaximumEveryLogFileStays) {
    for (const char* name : {"2024_01_11.log", "2024_01_12.log"}) {
        QDir().mkpath(logFolder());
        writeFileBytes(logFolder() + name, "x\r\n");
    }
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->close();
    EXPECT_EQ(QDir(logFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(diskLog, SaveHandlerRunsAfterEachSave) {
    QStringList seen;  // outlives the log, whose destructor saves once more
    auto log = newDailyLog();
    log->setOnSaved([&](DiskLog& sender) { seen.append(readFileBytes(sender.fileName())); });
    switchOn(*log, 0);
    log->write(QStringLiteral("one"));
    // The first save comes from the load() in switchOn and leaves an empty file, the second from
    // the write. The load in newDailyLog ran before the handler was set.
    EXPECT_EQ(seen, QStringList({"", "13:05:09:042|one\r\n"}));
}

TEST_F(diskLog, FileWithAByteOrderMarkKeepsItsEncoding) {
    const QString path = logFolder() + QStringLiteral("2024_01_15.log");
    QDir().mkpath(logFolder());
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    writeFileBytes(path, utf16.encode(QStringLiteral("10:00:00:000|Καλημέρα\r\n")));
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->write(QStringLiteral("νέα"));
    // A new encoder is needed because one writes its byte order mark only at the start of its
    // output. The expected file has a single mark, followed by both lines in UTF-16.
    QStringEncoder expected(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    EXPECT_EQ(readFileBytes(path),
              QByteArray(expected.encode(QStringLiteral("10:00:00:000|Καλημέρα\r\n13:05:09:042|νέα\r\n"))));
}

}  // namespace
}  // namespace velka::test
