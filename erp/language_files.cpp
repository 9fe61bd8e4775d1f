// Start-up step 24: the answer texts of `naioxi` and the report texts of the chosen language.
#include "erp/language_files.h"

#include "util/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace velka::erp {
namespace {

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return file.readAll();
}

// Rows of an XML rowset: every element named "row" (any namespace prefix, as in
// <z:row Aa="1" Apanthsh="Ναι"/>) is one row, its attributes the columns. Columns the table
// does not have are left out.
void loadRowset(db::Dataset& table, const QString& path) {
    QXmlStreamReader xml(readWhole(path));
    if (table.isActive()) table.close();
    table.open();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row")) continue;
        table.append();
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (db::Field* field = table.findField(a.name().toString()))
                if (field->kind() == db::FieldKind::stored) field->setAsString(a.value().toString());
        table.post();
    }
    if (xml.hasError())
        throw Error(QStringLiteral("EXMLDocError"),
                    QStringLiteral("%1: line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString()));
    table.first();
}

}  // namespace

void LanguageFiles::load() {
    const QString folder = state_.settings.dataFolder + QStringLiteral("language/");
    const QString& language = state_.settings.languageId;
    const QString lookups = folder + QStringLiteral("lookupvalues_") + language + QStringLiteral(".xml");
    if (QFileInfo(lookups).isFile()) loadRowset(answerTexts_, lookups);
    const QString print = folder + QStringLiteral("print_") + language + QStringLiteral(".frc");
    if (QFileInfo(print).isFile()) state_.settings.reportResources = QString::fromUtf8(readWhole(print));
}

}  // namespace velka::erp
