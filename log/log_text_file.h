// The disk log's file on disk: read whole into lines, written whole from lines, and the
// folder listing used to delete old logs. The file is never held open between calls.
// readLogFile raises velka::FileOpenError, createLogFolder and writeLogFile velka::FileError,
// each naming the path and the cause.
#pragma once

#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace velka {

// The encoding of a log file. New files are UTF-8 without a byte-order mark; a file read back
// with a mark keeps that encoding and mark on later saves.
struct LogFileEncoding {
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    bool byteOrderMark = false;
};

struct LogFileText {
    QStringList lines;
    LogFileEncoding encoding;
};

// Reads the file's lines; a line ends at CR LF, CR or LF, and a final line break adds no line.
LogFileText readLogFile(const QString& path);

// Creates `folder` with every missing parent; nothing for empty text.
void createLogFolder(const QString& folder);

// Replaces the file atomically with `lines`, each ended by CR LF; its folder must exist. On
// failure the old file, if any, is left as it was.
void writeLogFile(const QString& path, const QStringList& lines, const LogFileEncoding& encoding);

// Full paths (folder + name) of the entries of `folder` (not its subfolders) that match `mask`
// and are not folders, in the order the system lists them; empty when the folder is unreadable.
QStringList findFiles(const QString& folder, const QString& mask);

// Deletes the files matching "*.log" in `folder` whose full paths sort first (ascending, without
// regard to case) until at most `keep` remain. Files that cannot be deleted are left in place.
void deleteOldestLogFiles(const QString& folder, int keep);

}  // namespace velka
