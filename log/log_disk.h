// DiskLog: a log kept in memory as a list of lines and mirrored to a file on disk.
// The owner (the ERP data module) holds it by value or pointer; it owns its line list. The file's
// name and folder come from a naming scheme, the program file or application title, the date
// and an instance number; a daily file is read back so a day's entries survive restarts.
// Each save appends the lines the file lacks, so a save costs one entry, not the whole day, and
// entries that other processes append to the same file are never overwritten. A file begun
// under a new name by a per-start scheme (perStartDateTime, programName) is written whole
// once. A daily log that is still open when the date changes goes on in the new day's file.
//
// Errors: Log, Loaded, save and Close raise velka::FileError (path and cause) when the
// folder cannot be created or the file cannot be written; the lines stay in memory and are
// written at the next save. Loaded raises velka::FileOpenError when a daily file cannot be
// read back, and then keeps its former file name, so that no save overwrites the unread day's
// entries. The destructor never raises: it closes the log when the owner has not called Close,
// and reports a failure only as a warning.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "log/log_environment.h"
#include "log/log_file_name.h"
#include "log/log_text_file.h"

namespace velka {

// The level of an entry, written in the lines of the isoDaily scheme.
enum class LogLevel { info, warning, error };

class DiskLog {
public:
    using LineAddedHandler = std::function<void(const QString& text)>;
    using SavedHandler = std::function<void(DiskLog& log)>;

    // Starts inactive, with time stamps, one file per start in the per-user log folder.
    explicit DiskLog(LogEnvironment environment = LogEnvironment::system());
    ~DiskLog();
    DiskLog(const DiskLog&) = delete;
    DiskLog& operator=(const DiskLog&) = delete;

    // Computes fileName. A daily file that exists replaces the lines in memory; otherwise
    // the header (if any) is added and the lines are saved under the new name. May be called
    // again at any time, e.g. after Active or instance changed.
    void load();

    // Adds one entry when Active: line breaks become spaces, blanks and control characters are
    // trimmed, the time "hh:mm:ss:zzz|" goes in front when LogWithTime (in the isoDaily scheme the
    // date, time and level: "2024-01-15 13:05:09.120 INFO|"). Saves when ContinuousWrite.
    // The first entry of a new day in a daily log saves what is pending to the old day's file,
    // then starts the new day's file with an empty list and, once that file is saved, deletes
    // the oldest files beyond MaxLogFiles as Close does.
    void write(const QString& text, LogLevel level = LogLevel::info);

    // Writes the lines the file lacks to fileName now (when Active and a name is known).
    void save();

    // Ends the log: adds the footer once, saves, then deletes the oldest log files beyond
    // MaxLogFiles. Raises like save; old files are deleted only after a good save.
    void close();

    // The lines in memory: the file's lines since Loaded or the start of the day.
    const QStringList& lines() const { return lines_; }

    LogFileNaming fileNameFormat() const { return fileNameFormat_; }
    void setFileNameFormat(LogFileNaming value);  // programName also sets MaxLogFiles to 0
    LogFolder fileSavePath() const { return fileSavePath_; }
    void setFileSavePath(LogFolder value);  // programFolder also sets MaxLogFiles to 0
    bool logWithTime() const { return logWithTime_; }
    void setLogWithTime(bool value) { logWithTime_ = value; }
    bool ignoreHeader() const { return ignoreHeader_; }
    void setIgnoreHeader(bool value) { ignoreHeader_ = value; }
    bool continuousWrite() const { return continuousWrite_; }
    void setContinuousWrite(bool value) { continuousWrite_ = value; }
    bool isActive() const { return active_; }
    void setActive(bool value) { active_ = value; }
    // At most this many log files stay in the folder after Close; 0 or less keeps all.
    int maxLogFiles() const { return maxLogFiles_; }
    void setMaxLogFiles(int value) { maxLogFiles_ = value; }
    // In the isoDaily scheme, the day files of this many days (today's included) stay; older ones
    // are deleted when the log is loaded, at the start of each day and when it closes; 0 or
    // less keeps all.
    int keepDays() const { return keepDays_; }
    void setKeepDays(int value) { keepDays_ = value; }
    // Added to the file name when greater than 0, so running copies keep their own files.
    int instance() const { return instance_; }
    void setInstance(int value) { instance_ = value; }
    void setOnLineAdded(LineAddedHandler handler) { onLineAdded_ = std::move(handler); }
    void setOnSaved(SavedHandler handler) { onSaved_ = std::move(handler); }

    // Full path of the log file; empty until Loaded.
    const QString& fileName() const { return fileName_; }
    // Folder of the last file saved or attempted, with a trailing "/"; empty before the first save.
    const QString& folder() const { return folder_; }

private:
    void addLine(const QString& text, LogLevel level);
    void saveFile();
    QString currentFileName() const;
    void startNextDay();
    void deleteOldLogFiles();
    void writeHeader();
    void writeFooter();

    LogEnvironment env_;
    LogFileNaming fileNameFormat_ = LogFileNaming::perStartDateTime;
    LogFolder fileSavePath_ = LogFolder::userDataFolder;
    QString fileName_;
    QStringList lines_;
    LogFileEncoding encoding_;
    bool logWithTime_ = true;
    bool continuousWrite_ = false;
    bool ignoreHeader_ = false;
    bool active_ = false;
    int maxLogFiles_ = 0;
    int keepDays_ = 0;
    int instance_ = 0;
    QString folder_;
    LineAddedHandler onLineAdded_;
    SavedHandler onSaved_;
    // How many lines at the start of lines_ the file holds; the rest are appended at the next save.
    qsizetype savedLines_ = 0;
    // The next save replaces the file with the whole list (a per-start file begun under a new name).
    bool replaceOnSave_ = false;
    QDate fileDate_;  // the date in the name of a daily file
    bool footerWritten_ = false;
    bool closed_ = false;
};

}  // namespace velka
