#include "util/ini_file.h"

#include <QFile>
#include <optional>

#include "util/errors.h"
#include "util/ini_document.h"
#include "util/private_file.h"

namespace velka {

namespace {

// The bytes of the file; nullopt when it does not exist.
std::optional<QByteArray> readIniBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return bytes;
}

// Writes the document back unless the file already holds exactly these bytes: a write that
// changes nothing would only cost a synchronous disk write.
void saveIfChanged(const QString& fileName, const IniDocument& doc, const std::optional<QByteArray>& before) {
    if (before && doc.serialize() == *before) return;
    saveIniFile(fileName, doc);
}

}  // namespace

IniDocument loadIniFile(const QString& fileName) {
    const std::optional<QByteArray> bytes = readIniBytes(fileName);
    return bytes ? IniDocument::parse(*bytes) : IniDocument();
}

void saveIniFile(const QString& fileName, const IniDocument& doc) {
    // Settings files hold passwords (the database's, the remembered sign-in): a new one is for
    // its owner only, and a link planted in its place is refused rather than followed.
    replacePrivateFile(fileName, doc.serialize(), QStringLiteral("Cannot create file \"%1\". %2"));
}

QString IniReadWrite(const QString& fileName, const QString& section, const QString& key, const QString& value,
                     SettingMode mode) {
    const std::optional<QByteArray> before = readIniBytes(fileName);
    IniDocument doc = before ? IniDocument::parse(*before) : IniDocument();
    if (mode == SettingMode::save) {
        doc.setValue(section, key, value);
        saveIfChanged(fileName, doc, before);
        return {};
    }
    const QString stored = doc.value(section, key).value_or(QString());
    if (!stored.isEmpty()) return stored;
    doc.setValue(section, key, value);
    saveIfChanged(fileName, doc, before);
    return value;
}

}  // namespace velka
