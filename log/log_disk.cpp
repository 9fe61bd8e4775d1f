#include "log/log_disk.h"

#include <QDir>
#include <QFile>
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

QString levelName(LogLevel level) {
    switch (level) {
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warning: return QStringLiteral("WARN");
    case LogLevel::error: return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}

// The day files ("2024-01-15.log") of the last `keepDays` days, today's included, stay; older ones go.
void deleteDayFilesBefore(const QString& folder, const QDate& today, int keepDays) {
    const QDate oldest = today.addDays(1 - keepDays);
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*-*-*.log")}, QDir::Files)) {
        const QDate date = QDate::fromString(name.left(10), Qt::ISODate);
        if (date.isValid() && date < oldest) QFile::remove(dir.filePath(name));
    }
}

}  // namespace

DiskLog::DiskLog(LogEnvironment environment) : env_(std::move(environment)) {}

DiskLog::~DiskLog() {
    if (closed_) return;
    try {
        close();
    } catch (const std::exception& e) {
        // A destructor must not raise; the owner calls Close to see this error itself.
        qWarning("velka: closing the disk log failed: %s", e.what());
    }
}

void DiskLog::setFileNameFormat(LogFileNaming value) {
    fileNameFormat_ = value;
    if (value == LogFileNaming::programName) maxLogFiles_ = 0;
}

void DiskLog::setFileSavePath(LogFolder value) {
    fileSavePath_ = value;
    if (value == LogFolder::programFolder) maxLogFiles_ = 0;
}

QString DiskLog::currentFileName() const {
    const QString program = env_.programFilePath();
    const QString title = env_.applicationTitle();
    if (fileSavePath_ == LogFolder::stateFolder) {
        const QString folder = stateLogFolder(env_.variable);
        if (!folder.isEmpty()) return folder + logFileName(fileNameFormat_, env_.now(), instance_, {}, title);
    }
    return logFolder(fileSavePath_, appDataFolder(env_), title, folderOf(program)) +
           logFileName(fileNameFormat_, env_.now(), instance_, fileNameOf(program), title);
}

void DiskLog::load() {
    const QDate today = env_.now().date();
    const QString fileName = currentFileName();

    if (isDailyFormat(fileNameFormat_) && QFileInfo(fileName).isFile()) {
        // The day's earlier entries, possibly from other runs, come first. The name is taken only
        // once they are read: a later save must never write into a day's file it could not read.
        LogFileText text = readLogFile(fileName);
        fileName_ = fileName;
        lines_ = std::move(text.lines);
        savedLines_ = lines_.size();
        replaceOnSave_ = false;
        fileDate_ = today;
        encoding_ = text.encoding;
        deleteOldLogFiles();
        return;
    }
    fileName_ = fileName;
    fileDate_ = today;
    // The list is kept: lines logged so far go into the file under its new name. A daily file
    // that another process creates meanwhile is appended to; a per-start file is written anew.
    savedLines_ = 0;
    replaceOnSave_ = !isDailyFormat(fileNameFormat_);
    writeHeader();
    saveFile();
    deleteOldLogFiles();
}

void DiskLog::write(const QString& text, LogLevel level) { addLine(text, level); }

void DiskLog::save() { saveFile(); }

void DiskLog::close() {
    if (!footerWritten_) {
        writeFooter();
        footerWritten_ = true;
    }
    saveFile();
    closed_ = true;
    deleteOldLogFiles();
}

void DiskLog::deleteOldLogFiles() {
    // Without a file name there is no log folder; pruning would list the file system root.
    if (fileName_.isEmpty()) return;
    if (maxLogFiles_ > 0) deleteOldestLogFiles(folderOf(fileName_), maxLogFiles_);
    if (keepDays_ > 0 && fileNameFormat_ == LogFileNaming::isoDaily)
        deleteDayFilesBefore(folderOf(fileName_), fileDate_, keepDays_);
}

void DiskLog::addLine(const QString& entry, LogLevel level) {
    if (!active_) return;
    const QString text = cleanEntry(entry);
    if (onLineAdded_) onLineAdded_(text);
    const QDateTime now = env_.now();
    const bool newDay = isDailyFormat(fileNameFormat_) && !fileName_.isEmpty() && now.date() != fileDate_;
    if (newDay) startNextDay();
    if (fileNameFormat_ == LogFileNaming::isoDaily)
        // The entry keeps its fields after the stamp's "|", as in the classic time-stamped line.
        lines_.append(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + levelName(level) + QLatin1Char('|') +
                      text);
    else
        lines_.append(logWithTime_ ? timeStamp(now.time()) + text : text);
    if (continuousWrite_) saveFile();
    // Only once the new day's file is on disk, so that it counts among the files kept.
    if (newDay && continuousWrite_) deleteOldLogFiles();
}

void DiskLog::startNextDay() {
    // A program that runs for months keeps one day's lines in memory, each in its day's file.
    // Lines the old day's file cannot take go into the new day's file rather than nowhere; the
    // new file's save reports the failure if it persists.
    QStringList pending;
    try {
        saveFile();
    } catch (const FileError&) {
        pending = lines_.mid(savedLines_);
    }
    fileName_ = currentFileName();
    fileDate_ = env_.now().date();
    lines_ = std::move(pending);
    savedLines_ = 0;
    replaceOnSave_ = false;
    writeHeader();
}

void DiskLog::saveFile() {
    if (!active_ || fileName_.isEmpty()) return;
    createLogFolder(folderOf(fileName_));
    folder_ = folderOf(fileName_);
    if (replaceOnSave_) {
        replaceLogFile(fileName_, lines_, encoding_);
        replaceOnSave_ = false;
    } else {
        appendLogLines(fileName_, lines_, savedLines_, encoding_);
    }
    savedLines_ = lines_.size();
    if (onSaved_) onSaved_(*this);
}

void DiskLog::writeHeader() {
    if (ignoreHeader_) return;
    const QString program = env_.programFilePath();
    lines_.append(QStringLiteral("Application:") + fileNameOf(program));
    lines_.append(QStringLiteral("Path:") + folderOf(program));
    lines_.append(QStringLiteral("UserName:") + env_.userName());
    lines_.append(QStringLiteral("ComputerName:") + env_.computerName());
    lines_.append(kDashLine);
}

void DiskLog::writeFooter() {
    if (ignoreHeader_) return;
    lines_.append(kDashLine);
}

}  // namespace velka
