#include "log/log_disk.h"

#include <QFileInfo>
#include <QtGlobal>
#include <exception>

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

void TLogDisk::Loaded() {
    const QString program = env_.programFilePath();
    const QString title = env_.applicationTitle();
    const QString fileName = logFolder(FFileSavePath, appDataFolder(env_), title, folderOf(program)) +
                             logFileName(FFileNameFormat, env_.now(), Finstance, fileNameOf(program), title);

    if (isDailyFormat(FFileNameFormat) && QFileInfo(fileName).isFile()) {
        // The day's earlier entries, possibly from other runs, come first. The name is taken only
        // once they are read: a later save must never overwrite a day's file it could not read.
        LogFileText text = readLogFile(fileName);
        FLogFileName = fileName;
        FTSLog = std::move(text.lines);
        encoding_ = text.encoding;
        return;
    }
    FLogFileName = fileName;
    // The list is kept: lines logged so far go into the file under its new name.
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
    // Without a file name there is no log folder; pruning would list the file system root.
    if (FMaxLogFiles > 0 && !FLogFileName.isEmpty())
        deleteOldestLogFiles(folderOf(FLogFileName), FMaxLogFiles);
}

void TLogDisk::AddLine(const QString& AStr) {
    if (!FActive) return;
    const QString text = cleanEntry(AStr);
    if (FOnAddStringEvent) FOnAddStringEvent(text);
    FTSLog.append(FLogWithTime ? timeStamp(env_.now().time()) + text : text);
    if (FContinuousWrite) SaveFile();
}

void TLogDisk::SaveFile() {
    if (!FActive || FLogFileName.isEmpty()) return;
    createLogFolder(folderOf(FLogFileName));
    FLogPath = folderOf(FLogFileName);
    writeLogFile(FLogFileName, FTSLog, encoding_);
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
