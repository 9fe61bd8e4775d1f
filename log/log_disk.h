// TLogDisk: a log kept in memory as a list of lines and mirrored whole to a file on disk.
// The owner (the ERP data module) holds it by value or pointer; it owns its line list. The file's
// name and folder come from a naming scheme, the program file or application title, the date
// and an instance number; a daily file is read back so a day's entries survive restarts.
//
// Errors: Log, Loaded, SaveToDisk and Close raise velka::FileError (path and cause) when the
// folder cannot be created or the file cannot be written; the lines stay in memory and are
// written again at the next save. Loaded raises velka::FileOpenError when a daily file cannot be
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
    void Log(const QString& AStr);

    // Writes the whole list to LogFileName now (when Active and a name is known).
    void SaveToDisk();

    // Ends the log: adds the footer once, saves, then deletes the oldest log files beyond
    // MaxLogFiles. Raises like SaveToDisk; old files are deleted only after a good save.
    void Close();

    // The lines in memory.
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
    bool footerWritten_ = false;
    bool closed_ = false;
};

}  // namespace velka
