/*
 * Splits an INI file into a preamble and sections of lines, keeping the raw bytes of each
 * non-blank line and, inside sections, the decoded key and value beside them. Lookups compare the
 * decoded text while serialize writes only the raw bytes, so setValue has to change both together.
 * Reading and writing both find their section through findSection. setValue checks all its input
 * before it touches the document, so a refused call changes nothing.
 */
#include "util/ini_document.h"

#include "util/errors.h"

namespace velka {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isSectionHeader(const QString& trimmed) {
    return trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

bool isComment(const QString& trimmed) { return trimmed.startsWith(QLatin1Char(';')); }

[[noreturn]] void refuse(const QString& what, const QString& text) {
    throw Error(QStringLiteral("EIniFileException"),
                QStringLiteral("%1 \"%2\" cannot be stored in an INI file").arg(what, text));
}

// A line break would split the text into two lines at the next parse, and a lone surrogate has no
// UTF-8 form, so it could not come back.
void checkStorable(const QString& what, const QString& text) {
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || !text.isValidUtf16())
        refuse(what, text);
}

}  // namespace

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    qsizetype pos = bytes.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    bool lineEndSeen = false;
    while (pos < bytes.size()) {
        qsizetype end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const QByteArray raw = bytes.mid(pos, end - pos);
        pos = end;
        if (end < bytes.size()) {
            // CRLF counts as one line end of two bytes; otherwise the first line end would be
            // recorded as a bare CR.
            pos = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
            if (!lineEndSeen) doc.lineEnd_ = bytes.mid(end, pos - end);
            lineEndSeen = true;
        }

        const QString text = QString::fromUtf8(raw);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) continue;
        // Headers are tested before "=", so "[a=b]" opens a section named "a=b" instead of giving
        // a key.
        if (isSectionHeader(trimmed)) {
            doc.sections_.push_back({raw, trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line{raw, false, {}, {}};
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals >= 0 && !isComment(trimmed)) {
            line.isKey = true;
            line.key = text.left(equals).trimmed();
            // The value is not trimmed: "a = b" gives key "a" and value " b".
            line.value = text.mid(equals + 1);
        }
        // A line before the first header keeps only its raw bytes, so value never finds a key
        // there.
        if (doc.sections_.empty())
            doc.preamble_.push_back(raw);
        else
            doc.sections_.back().lines.push_back(std::move(line));
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out = kUtf8Bom;
    for (const QByteArray& raw : preamble_) out += raw + lineEnd_;
    // parse drops blank lines, so these separators do not pile up over repeated loads and saves.
    if (!preamble_.empty()) out += lineEnd_;
    for (const Section& section : sections_) {
        out += section.rawHeader + lineEnd_;
        for (const Line& line : section.lines) out += line.raw + lineEnd_;
        out += lineEnd_;
    }
    return out;
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const Section& section : sections_)
        if (sameName(section.name, wanted)) return &section;
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    if (!found) return std::nullopt;
    const QString wanted = key.trimmed();
    for (const Line& line : found->lines)
        if (line.isKey && sameName(line.key, wanted)) return line.value;
    return std::nullopt;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    checkStorable(QStringLiteral("Section"), sectionName);
    checkStorable(QStringLiteral("Key"), keyName);
    checkStorable(QStringLiteral("Value"), value);
    // Such keys would be read back differently: key "a=b" with value "c" would return as key "a"
    // with value "b=c".
    if (keyName.contains(QLatin1Char('=')) || keyName.startsWith(QLatin1Char('[')) || isComment(keyName))
        refuse(QStringLiteral("Key"), keyName);

    Section* found = findSection(sectionName);
    if (!found) {
        sections_.push_back({(QLatin1Char('[') + sectionName + QLatin1Char(']')).toUtf8(), sectionName, {}});
        // Taken after push_back, which may move the sections and leave older pointers dangling.
        found = &sections_.back();
    }
    for (Line& line : found->lines) {
        // The search for the "=" byte finds the place where parse split the line, because UTF-8
        // never uses that byte inside a longer character.
        if (line.isKey && sameName(line.key, keyName)) {
            // The key part stays byte for byte as the file wrote it.
            line.raw = line.raw.left(line.raw.indexOf('=') + 1) + value.toUtf8();
            line.value = value;
            return;
        }
    }
    found->lines.push_back({(keyName + QLatin1Char('=') + value).toUtf8(), true, keyName, value});
}

}  // namespace velka
