// One INI file held in memory: sections of "key=value" lines, names trimmed and compared
// without case, the value being everything after the first "=". Lines it does not understand
// (comments, lines without "=", lines before the first section, bytes that are not UTF-8) are
// kept byte for byte, so a write-back loses nothing that was in the file. Duplicate sections
// and keys are kept too; the first one is read and written.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace velka {

class IniDocument {
public:
    // Reads UTF-8 text with or without a byte-order mark and CR, LF or CRLF line ends.
    // Never fails: invalid UTF-8 reads as U+FFFD but is written back as it was.
    static IniDocument parse(const QByteArray& bytes);

    // The whole file: a UTF-8 byte-order mark, then for each section its header line, its
    // lines and one empty line. Blank lines are dropped; the line end is the file's first one
    // (LF for a new file).
    QByteArray serialize() const;

    // The value stored under section/key; nothing when the section or the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Sets section/key to `value`: in place when the key exists, else at the end of its
    // section, adding the section at the end of the file when it is missing.
    // Raises Error (class "EIniFileException") for a name or value that the file could not
    // give back as written: a line break anywhere, a key holding "=" or starting with "[" or
    // ";", or text that is not valid UTF-16.
    void setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray raw;  // the line as written in the file, without its line end
        bool isKey = false;
        QString key;  // trimmed
        QString value;
    };
    struct Section {
        QByteArray rawHeader;
        QString name;  // trimmed, without brackets
        std::vector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);

    std::vector<QByteArray> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    QByteArray lineEnd_ = "\n";
};

}  // namespace velka
