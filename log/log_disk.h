// TLogDisk: a log kept in memory as a list of lines and mirrored to a file on disk.
// The owner (the ERP data module) holds it by value or pointer; it owns its line list. The file's
// name and folder come from a naming scheme, the program file or application title, the date
// and an instance number; a daily file is read back so a day's entries survive restarts.
// Each save appends the lines the file lacks, so a save costs one entry, not the whole day, and
// entries that other processes append to the same file are never overwritten. A file begun
// under a new name by a per-start scheme (ffDateTimeFormat, ffAppNameFormat) is written whole
// once. A daily log that is still open when the date changes goes on in the new day's file.
//
// Errors: Log, Loaded, SaveToDisk and Close raise velka::FileError (path and cause) when the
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

class TLogDisk {
public:
    using TOnAddStringEvent = std::function<void(const QString& AStr)>;
    using TNotifyEvent = std::function<void(TLogDisk& Sender)>;

    // Starts inactive, with time stamps, one file per start in the per-user log folder.
    explicit TLogDisk(LogEnvironment environment = LogEnvironment::system());
    ~TLogDisk();
    TLogDisk(const TLogDisk&) = delete;
    TLogDisk& operator=(const TLogDisk&) = delete;

    // Computes LogFileName. A daily file that exists replaces the lines in memory; otherwise
    // the header (if any) is added and the lines are saved under the new name. May be called
    // again at any time, e.g. after Active or instance changed.
    void Loaded();

    // Adds one entry when Active: line breaks become spaces, blanks and control characters are
    // trimmed, the time "hh:mm:ss:zzz|" goes in front when LogWithTime. Saves when ContinuousWrite.
    // The first entry of a new day in a daily log saves what is pending to the old day's file,
    // then starts the new day's file with an empty list and, once that file is saved, deletes
    // the oldest files beyond MaxLogFiles as Close does.
    void Log(const QString& AStr);

    // Writes the lines the file lacks to LogFileName now (when Active and a name is known).
    void SaveToDisk();

    // Ends the log: adds the footer once, saves, then deletes the oldest log files beyond
    // MaxLogFiles. Raises like SaveToDisk; old files are deleted only after a good save.
    void Close();

    // The lines in memory: the file's lines since Loaded or the start of the day.
    const QStringList& LogLines() const { return FTSLog; }

    TFileNameFormat FileNameFormat() const { return FFileNameFormat; }
    void setFileNameFormat(TFileNameFormat value);  // ffAppNameFormat also sets MaxLogFiles to 0
    TFileSavePath FileSavePath() const { return FFileSavePath; }
    void setFileSavePath(TFileSavePath value);  // spAppDirectory also sets MaxLogFiles to 0
    bool LogWithTime() const { return FLogWithTime; }
    void setLogWithTime(bool value) { FLogWithTime = value; }
    bool IgnoreHeader() const { return FIgnoreHeader; }
    void setIgnoreHeader(bool value) { FIgnoreHeader = value; }
    bool ContinuousWrite() const { return FContinuousWrite; }
    void setContinuousWrite(bool value) { FContinuousWrite = value; }
    bool Active() const { return FActive; }
    void setActive(bool value) { FActive = value; }
    // At most this many log files stay in the folder after Close; 0 or less keeps all.
    int MaxLogFiles() const { return FMaxLogFiles; }
    void setMaxLogFiles(int value) { FMaxLogFiles = value; }
    // Added to the file name when greater than 0, so running copies keep their own files.
    int instance() const { return Finstance; }
    void setInstance(int value) { Finstance = value; }
    void setOnAddStringEvent(TOnAddStringEvent handler) { FOnAddStringEvent = std::move(handler); }
    void setOnSaveEvent(TNotifyEvent handler) { FOnSaveEvent = std::move(handler); }

    // Full path of the log file; empty until Loaded.
    const QString& LogFileName() const { return FLogFileName; }
    // Folder of the last file saved or attempted, with a trailing "/"; empty before the first save.
    const QString& LogPath() const { return FLogPath; }

private:
    void AddLine(const QString& AStr);
    void SaveFile();
    QString currentFileName() const;
    void startNextDay();
    void deleteOldLogFiles();
    void WriteHeader();
    void WriteFooter();

    LogEnvironment env_;
    TFileNameFormat FFileNameFormat = TFileNameFormat::ffDateTimeFormat;
    TFileSavePath FFileSavePath = TFileSavePath::spLogDirectory;
    QString FLogFileName;
    QStringList FTSLog;
    LogFileEncoding encoding_;
    bool FLogWithTime = true;
    bool FContinuousWrite = false;
    bool FIgnoreHeader = false;
    bool FActive = false;
    int FMaxLogFiles = 0;
    int Finstance = 0;
    QString FLogPath;
    TOnAddStringEvent FOnAddStringEvent;
    TNotifyEvent FOnSaveEvent;
    // How many lines at the start of FTSLog the file holds; the rest are appended at the next save.
    qsizetype savedLines_ = 0;
    // The next save replaces the file with the whole list (a per-start file begun under a new name).
    bool replaceOnSave_ = false;
    QDate fileDate_;  // the date in the name of a daily file
    bool footerWritten_ = false;
    bool closed_ = false;
};

}  // namespace velka
