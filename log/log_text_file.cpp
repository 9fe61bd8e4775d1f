/*
 * Turns a list of lines into the bytes of a log file and back, and trims old logs from a folder.
 * The encoding that readLogFile returns is meant to be handed to appendLogLines and
 * replaceLogFile, so that a marked file keeps its form. Nothing is remembered between calls;
 * createLogFolder has to come before the first write to a new folder.
 */
#include "log/log_text_file.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "log/log_file_name.h"
#include "util/errors.h"
#include "util/private_file.h"

namespace velka {
namespace {

// splitLines takes this pair as one break, so written lines read back unchanged as long as none of
// them holds a CR or LF itself.
const QString kLineBreak = QStringLiteral("\r\n");

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise count as an extra empty line. Two
        // pairs in a row still give one empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

QByteArray encodeLines(const QStringList& lines, const LogFileEncoding& encoding, bool byteOrderMark) {
    QString text;
    for (const QString& line : lines) text += line + kLineBreak;
    QStringEncoder encoder(encoding.encoding,
                           byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // encode() returns a lazy result that refers to the encoder and the text; the QByteArray
    // return type turns it into bytes while both still exist.
    return encoder.encode(text);
}

const QString kWriteError = QStringLiteral("Cannot write the log file \"%1\": %2");

}  // namespace

void createLogFolder(const QString& folder) {
    createPrivateFolders(folder, QStringLiteral("Cannot create the log folder \"%1\": %2"));
}

LogFileText readLogFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(QStringLiteral("Cannot read the log file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before an error. Without this check a partial list would
    // pass for the whole file, and a later replaceLogFile would make the loss permanent.
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(QStringLiteral("Cannot read the log file \"%1\": %2").arg(path, file.errorString()));

    // Only a byte-order mark changes the encoding; the decoder drops the mark itself.
    LogFileText result;
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        result.encoding.encoding = *marked;
        result.encoding.byteOrderMark = true;
    }
    QStringDecoder decoder(result.encoding.encoding);
    result.lines = splitLines(decoder.decode(bytes));
    return result;
}

void appendLogLines(const QString& path, const QStringList& lines, qsizetype first, const LogFileEncoding& encoding) {
    PrivateFile file = PrivateFile::openForAppend(path, kWriteError);
    // Must be settled before the range check below. With 5 lines and `first` at 5, a file with
    // content gets nothing, but an empty one gets all 5.
    const bool startsTheFile = file.size() == 0;
    if (startsTheFile) first = 0;
    if (first >= lines.size()) return;
    // The mark belongs only at the very start; further in, it would be read back as a character of
    // a line.
    file.append(encodeLines(lines.mid(first), encoding, encoding.byteOrderMark && startsTheFile),
                AppendDurability::toDisk);
}

void replaceLogFile(const QString& path, const QStringList& lines, const LogFileEncoding& encoding) {
    replacePrivateFile(path, encodeLines(lines, encoding, encoding.byteOrderMark), kWriteError);
}

QStringList findFiles(const QString& folder, const QString& mask) {
    const QString base = withTrailingSeparator(folder);
    QStringList paths;
    // Hidden entries are included, so names that begin with a dot are found too.
    const QStringList names = QDir(base).entryList({mask}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : names) paths.append(base + name);
    return paths;
}

// With 5 files and `keep` at 3, the first 2 after sorting are removed. `keep` must be 0 or more,
// as the loop bound is the size less `keep`.
void deleteOldestLogFiles(const QString& folder, int keep) {
    QStringList paths = findFiles(folder, QStringLiteral("*.log"));
    if (paths.size() <= keep) return;
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    // The names begin with the date, so the oldest go first.
    for (qsizetype i = 0; i < paths.size() - keep; ++i) QFile::remove(paths.at(i));
}

}  // namespace velka
