#include "log/log_disk.h"

#include <QFileInfo>
#include <QtGlobal>
#include <exception>

#include "util/errors.h"

namespace velka {
namespace {

const QString kDashLine = QString(65, QLatin1Char('-'));

// Line breaks become spaces, then every character up to U+0020 is trimmed from both ends.
QString cleanEntry(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    return text.mid(begin, end - begin);
}

QString timeStamp(const QTime& time) {
    return QString::asprintf("%02d:%02d:%02d:%03d|", time.hour(), time.minute(), time.second(), time.msec());
}

}  // namespace

TLogDisk::TLogDisk(LogEnvironment environment) : env_(std::move(environment)) {}

TLogDisk::~TLogDisk() {
    if (closed_) return;
    try {
        Close();
    } catch (const std::exception& e) {
        // A destructor must not raise; the owner calls Close to see this error itself.
        qWarning("velka: closing the disk log failed: %s", e.what());
    }
}

void TLogDisk::setFileNameFormat(TFileNameFormat value) {
    FFileNameFormat = value;
    if (value == TFileNameFormat::ffAppNameFormat) FMaxLogFiles = 0;
}

void TLogDisk::setFileSavePath(TFileSavePath value) {
    FFileSavePath = value;
    if (value == TFileSavePath::spAppDirectory) FMaxLogFiles = 0;
}

QString TLogDisk::currentFileName() const {
    const QString program = env_.programFilePath();
    const QString title = env_.applicationTitle();
    return logFolder(FFileSavePath, appDataFolder(env_), title, folderOf(program)) +
           logFileName(FFileNameFormat, env_.now(), Finstance, fileNameOf(program), title);
}

void TLogDisk::Loaded() {
    const QDate today = env_.now().date();
    const QString fileName = currentFileName();

    if (isDailyFormat(FFileNameFormat) && QFileInfo(fileName).isFile()) {
        // The day's earlier entries, possibly from other runs, come first. The name is taken only
        // once they are read: a later save must never write into a day's file it could not read.
        LogFileText text = readLogFile(fileName);
        FLogFileName = fileName;
        FTSLog = std::move(text.lines);
        savedLines_ = FTSLog.size();
        replaceOnSave_ = false;
        fileDate_ = today;
        encoding_ = text.encoding;
        return;
    }
    FLogFileName = fileName;
    fileDate_ = today;
    // The list is kept: lines logged so far go into the file under its new name. A daily file
    // that another process creates meanwhile is appended to; a per-start file is written anew.
    savedLines_ = 0;
    replaceOnSave_ = !isDailyFormat(FFileNameFormat);
    WriteHeader();
    SaveFile();
}

void TLogDisk::Log(const QString& AStr) { AddLine(AStr); }

void TLogDisk::SaveToDisk() { SaveFile(); }

void TLogDisk::Close() {
    if (!footerWritten_) {
        WriteFooter();
        footerWritten_ = true;
    }
    SaveFile();
    closed_ = true;
    deleteOldLogFiles();
}

void TLogDisk::deleteOldLogFiles() {
    // Without a file name there is no log folder; pruning would list the file system root.
    if (FMaxLogFiles > 0 && !FLogFileName.isEmpty()) deleteOldestLogFiles(folderOf(FLogFileName), FMaxLogFiles);
}

void TLogDisk::AddLine(const QString& AStr) {
    if (!FActive) return;
    const QString text = cleanEntry(AStr);
    if (FOnAddStringEvent) FOnAddStringEvent(text);
    const QDateTime now = env_.now();
    const bool newDay = isDailyFormat(FFileNameFormat) && !FLogFileName.isEmpty() && now.date() != fileDate_;
    if (newDay) startNextDay();
    FTSLog.append(FLogWithTime ? timeStamp(now.time()) + text : text);
    if (FContinuousWrite) SaveFile();
    // Only once the new day's file is on disk, so that it counts among the files kept.
    if (newDay && FContinuousWrite) deleteOldLogFiles();
}

void TLogDisk::startNextDay() {
    // A program that runs for months keeps one day's lines in memory, each in its day's file.
    // Lines the old day's file cannot take go into the new day's file rather than nowhere; the
    // new file's save reports the failure if it persists.
    QStringList pending;
    try {
        SaveFile();
    } catch (const FileError&) {
        pending = FTSLog.mid(savedLines_);
    }
    FLogFileName = currentFileName();
    fileDate_ = env_.now().date();
    FTSLog = std::move(pending);
    savedLines_ = 0;
    replaceOnSave_ = false;
    WriteHeader();
}

void TLogDisk::SaveFile() {
    if (!FActive || FLogFileName.isEmpty()) return;
    createLogFolder(folderOf(FLogFileName));
    FLogPath = folderOf(FLogFileName);
    if (replaceOnSave_) {
        replaceLogFile(FLogFileName, FTSLog, encoding_);
        replaceOnSave_ = false;
    } else {
        appendLogLines(FLogFileName, FTSLog, savedLines_, encoding_);
    }
    savedLines_ = FTSLog.size();
    if (FOnSaveEvent) FOnSaveEvent(*this);
}

void TLogDisk::WriteHeader() {
    if (FIgnoreHeader) return;
    const QString program = env_.programFilePath();
    FTSLog.append(QStringLiteral("Application:") + fileNameOf(program));
    FTSLog.append(QStringLiteral("Path:") + folderOf(program));
    FTSLog.append(QStringLiteral("UserName:") + env_.userName());
    FTSLog.append(QStringLiteral("ComputerName:") + env_.computerName());
    FTSLog.append(kDashLine);
}

void TLogDisk::WriteFooter() {
    if (FIgnoreHeader) return;
    FTSLog.append(kDashLine);
}

}  // namespace velka
