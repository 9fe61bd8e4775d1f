// The disk log's file on disk: read whole into lines, appended to line by line, replaced
// whole, and the folder listing used to delete old logs. The file is never held open between
// calls. Log files and the folders made for them are their owner's only (0600, 0700), and no
// write follows a symbolic link planted in the file's place.
// readLogFile raises velka::FileOpenError, createLogFolder, appendLogLines and replaceLogFile
// velka::FileError, each naming the path and the cause.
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

// Creates `folder` with every missing parent (each 0700); nothing for empty text.
void createLogFolder(const QString& folder);

// Appends the lines from `first` on, each ended by CR LF, to the file, creating it when
// missing; its folder must exist. When the file is missing or empty, every line goes in: the
// file mirrors the list again after someone deleted it. The lines go in one write and are on
// disk when the call returns: a crash loses none of them, and lines that other processes append
// to the same file stay whole. A new file starts with the byte-order mark when `encoding` has one.
void appendLogLines(const QString& path, const QStringList& lines, qsizetype first, const LogFileEncoding& encoding);

// Replaces the file atomically with `lines`, each ended by CR LF; its folder must exist. On
// failure the old file, if any, is left as it was.
void replaceLogFile(const QString& path, const QStringList& lines, const LogFileEncoding& encoding);

// Full paths (folder + name) of the entries of `folder` (not its subfolders) that match `mask`
// and are not folders, in the order the system lists them; empty when the folder is unreadable.
QStringList findFiles(const QString& folder, const QString& mask);

// Deletes the files matching "*.log" in `folder` whose full paths sort first (ascending, without
// regard to case) until at most `keep` remain. Files that cannot be deleted are left in place.
void deleteOldestLogFiles(const QString& folder, int keep);

}  // namespace velka
