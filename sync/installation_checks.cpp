/*
 * Checks an installation and gathers the findings in an InstallationReport: the ERP's tables,
 * generators and indexes, its character set, the rows the settings point to, and the clock against
 * the POS server's. Each check function appends its entries to the report it is given, with a
 * level, a detail and often a fix. Findings do not stop a check, so one run can show several
 * problems together. The report then renders itself as text or JSON, and a single entry at level
 * fail makes it failed.
 */
#include "sync/installation_checks.h"

#include "erp/erp_datasets.h"
#include "erp/schema_reads.h"
#include "pos/pos_database.h"
#include "sync/connector_settings.h"
#include "sync/sync_state.h"

#include <QJsonArray>
#include <QSet>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// Column types are compared by these broad families, not exactly: a smallint column where an
// integer is needed still passes.
enum class TypeFamily { number, date, time, text, blob };

TypeFamily familyOf(db::DataType type) {
    switch (type) {
    case db::DataType::integer:
    case db::DataType::smallint:
    case db::DataType::bigint:
    case db::DataType::floating:
    // A boolean counts as a number, so a flag kept in a smallint column matches.
    case db::DataType::boolean: return TypeFamily::number;
    case db::DataType::date:
    // Dates with and without a time of day are one family, while a time alone is another.
    case db::DataType::dateTime: return TypeFamily::date;
    case db::DataType::time: return TypeFamily::time;
    case db::DataType::text:
    case db::DataType::fixedText:
    case db::DataType::memo: return TypeFamily::text;
    case db::DataType::blob: return TypeFamily::blob;
    }
    // A type that no case names counts as binary, so it is reported as mistyped wherever a number,
    // date, time or text is needed.
    return TypeFamily::blob;
}

QString familyName(TypeFamily family) {
    switch (family) {
    case TypeFamily::number: return u"a number"_s;
    case TypeFamily::date: return u"a date"_s;
    case TypeFamily::time: return u"a time"_s;
    case TypeFamily::text: return u"a text"_s;
    case TypeFamily::blob: return u"a binary BLOB"_s;
    }
    return {};
}

// The key is the text of a setting: " 12 " looks for record 12, while "abc" or an empty text is no
// number and answers false without asking the ERP.
bool rowExists(erp::SchemaReads& erp, const QString& table, const QString& key) {
    bool isNumber = false;
    const int recordNumber = key.trimmed().toInt(&isNumber);
    return isNumber && erp.rowExists(table, recordNumber);
}

// Character sets that carry Greek letters.
bool carriesGreek(const QString& charset) {
    // Names are compared trimmed and in capitals, so " win1253 " matches. A set not listed here,
    // NONE included, counts as unable to hold Greek.
    static const QSet<QString> sets{u"UTF8"_s, u"UNICODE_FSS"_s, u"WIN1253"_s, u"ISO8859_7"_s};
    return sets.contains(charset.trimmed().toUpper());
}

}  // namespace

void InstallationReport::add(QString name, CheckLevel level, QString detail, QString fix) {
    checks.push_back(InstallationCheck{std::move(name), level, std::move(detail), std::move(fix)});
}

// Warnings do not count, and a report without checks has not failed.
bool InstallationReport::failed() const {
    return std::any_of(checks.begin(), checks.end(),
                       [](const InstallationCheck& c) { return c.level == CheckLevel::fail; });
}

QString levelName(CheckLevel level) {
    switch (level) {
    case CheckLevel::ok: return u"OK"_s;
    case CheckLevel::warn: return u"WARN"_s;
    case CheckLevel::fail: return u"FAIL"_s;
    }
    return {};
}

QString InstallationReport::toText() const {
    QString text;
    int warnings = 0, failures = 0;
    for (const InstallationCheck& c : checks) {
        // The width -4 pads the level on the right, so OK lines up with WARN and FAIL. The five
        // blanks before "fix:" match those four characters and the blank after them.
        text += u"%1 %2: %3\n"_s.arg(levelName(c.level), -4).arg(c.name, c.detail);
        if (c.level != CheckLevel::ok && !c.fix.isEmpty()) text += u"     fix: "_s + c.fix + u'\n';
        warnings += c.level == CheckLevel::warn ? 1 : 0;
        failures += c.level == CheckLevel::fail ? 1 : 0;
    }
    return text + u"\n%1 checks: %2 failed, %3 warnings.\n"_s.arg(checks.size()).arg(failures).arg(warnings);
}

// Each row has the same four keys: an empty fix is written as an empty text here, where toText()
// leaves its line out.
QJsonObject InstallationReport::toJson() const {
    QJsonArray rows;
    for (const InstallationCheck& c : checks)
        rows.append(QJsonObject{
            {u"check"_s, c.name}, {u"level"_s, levelName(c.level)}, {u"detail"_s, c.detail}, {u"fix"_s, c.fix}});
    return QJsonObject{{u"version"_s, 1}, {u"failed"_s, failed()}, {u"checks"_s, rows}};
}

// Works in three passes: the columns of each table the imports write, the generators behind the
// inserts, then the indexes behind the searches. The first two report a failure, because an import
// cannot write without them; a missing index only slows it down and is a warning.
void checkErpSchema(erp::ErpDatasets& erp, InstallationReport& report) {
    erp::SchemaReads schema = erp.schema();
    for (const erp::ImportedTable& imported : erp.importedTables()) {
        const QString& table = imported.name;
        const std::vector<db::ColumnInfo> columns = schema.tableColumns(table);
        // A table for which no columns come back is taken as missing, and its columns are not
        // checked one by one.
        if (columns.empty()) {
            report.add(u"ERP table %1"_s.arg(table), CheckLevel::fail, u"missing"_s,
                       u"upgrade the ERP database (the ERP's database upgrade in its settings)"_s);
            continue;
        }
        QStringList missing, mistyped;
        for (const erp::ImportedTable::Column& needed : imported.columns) {
            // Names match without regard to case, so a column that differs from the needed name
            // only in case is not reported as missing.
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const db::ColumnInfo& c) {
                return c.name.compare(needed.name, Qt::CaseInsensitive) == 0;
            });
            if (column == columns.end())
                missing << needed.name;
            else if (familyOf(column->type) != familyOf(needed.type))
                mistyped << u"%1 is %2, the connector writes %3"_s.arg(needed.name, familyName(familyOf(column->type)),
                                                                       familyName(familyOf(needed.type)));
        }
        // One entry per table, with missing columns going first: a table that has both kinds of
        // problem names its mistyped columns only once the missing ones are there.
        if (!missing.isEmpty())
            report.add(u"ERP table %1"_s.arg(table), CheckLevel::fail, u"lacks the columns "_s + missing.join(u", "_s),
                       u"upgrade the ERP database (the ERP's database upgrade in its settings)"_s);
        else if (!mistyped.isEmpty())
            report.add(u"ERP table %1"_s.arg(table), CheckLevel::fail, mistyped.join(u"; "_s),
                       u"upgrade the ERP database to the version this connector is made for"_s);
        else
            report.add(u"ERP table %1"_s.arg(table), CheckLevel::ok,
                       u"%1 columns as the connector needs them"_s.arg(columns.size()));
    }

    // All missing generators go into one entry, so that its fix can be a single statement creating
    // them together.
    QStringList generators;
    for (const QString& table : erp::insertedTables())
        if (!schema.hasGenerator(erp::generatorOf(table))) generators << u"\"%1\""_s.arg(erp::generatorOf(table));
    if (generators.isEmpty())
        report.add(u"ERP generators"_s, CheckLevel::ok,
                   u"the %1 generators the inserts draw from are there"_s.arg(erp::insertedTables().size()));
    else
        report.add(u"ERP generators"_s, CheckLevel::fail, u"missing: "_s + generators.join(u", "_s),
                   u"upgrade the ERP database, or: "_s + erp::createGeneratorsStatement(generators) +
                       u" (then set each to the highest \"Aa\" of its table)"_s);

    for (const erp::SearchedColumn& searched : erp::searchedColumns()) {
        const QString name = u"ERP index on %1.%2"_s.arg(searched.table, searched.column);
        if (schema.tableColumns(searched.table).empty()) continue;  // the table's own check failed
        if (schema.hasIndexOn(searched.table, searched.column)) {
            report.add(name, CheckLevel::ok, u"the syncs find %1 through it"_s.arg(searched.what));
            continue;
        }
        // The square arises when each row of a sync makes its own search: with ten times the rows
        // there are ten times the searches, each reading ten times as much.
        report.add(name, CheckLevel::warn,
                   u"missing: every search of %1 reads the whole table, so the syncs slow down with the square of "
                   "the database's size"_s.arg(searched.what),
                   erp::createIndexStatement(searched));
    }
}

bool posHoldsGreekText(pos::PosDatabase& pos) { return pos.holdsGreekText(); }

// The connection's set decides the result, since texts pass through it on their way to the ERP;
// the database's set is only named in the detail. Without a Greek set the level depends on the
// POS: a failure when it already holds Greek texts, otherwise a warning.
void checkErpCharacterSet(erp::SchemaReads erp, const QString& charsetSetting, bool posHasGreekText,
                          InstallationReport& report) {
    const QString database = erp.databaseCharacterSet();
    const QString connection = erp.connectionCharacterSet();
    const QString name = u"ERP character set"_s;
    const QString found = u"connection %1, database %2"_s.arg(connection, database.isEmpty() ? u"NONE"_s : database);
    if (carriesGreek(connection)) {
        report.add(name, CheckLevel::ok, found + u": Greek texts are kept"_s);
        return;
    }
    const QString fix =
        u"set [DB] \"charset\" in %1 to the ERP database's own set (UTF8 or WIN1253)"_s.arg(charsetSetting);
    if (posHasGreekText)
        report.add(name, CheckLevel::fail, found + u": cannot hold the Greek texts the POS has"_s, fix);
    else
        report.add(name, CheckLevel::warn, found + u": cannot hold Greek texts"_s, fix);
}

void checkErpRows(erp::SchemaReads erp, const ConnectorSettings& settings, const QString& defaultGroup,
                  const QString& settingsFile, InstallationReport& report) {
    struct Row {
        QString setting;
        QString value;
        QString table;
        QString what;
        bool optional;
    };
    // Each row pairs a setting with the ERP table its value must be a record number of. An
    // optional one may be left empty; for the others an empty value is no number and so ends as a
    // failure.
    const Row rows[] = {
        {u"orders_doc"_s, settings.ordersDocumentType, erp::lookup_tables::documentTypes, u"document type"_s, false},
        {u"products_munit"_s, settings.productsUnit, erp::lookup_tables::units, u"unit"_s, false},
        {u"addons_munit"_s, settings.addonsUnit, erp::lookup_tables::units, u"unit"_s, false},
        {u"customers_id"_s, settings.customersTypeId, erp::lookup_tables::customerKinds, u"customer kind"_s, false},
        {u"ingredients_subcat"_s, settings.ingredientsSubcategory, erp::lookup_tables::itemGroups, u"item group"_s,
         false},
        {u"omades_sel"_s, defaultGroup, erp::lookup_tables::itemGroups, u"item group"_s, true},
    };
    for (const Row& row : rows) {
        // Only this value comes from the ERP's own settings, so its fix must point there and not
        // to the connector's settings file.
        const bool isErpSetting = row.setting == u"omades_sel"_s;
        const QString name = u"%1 %2"_s.arg(row.setting, row.value.trimmed());
        const QString where = isErpSetting ? u"the ERP setting [main] \"omades_sel\""_s
                                           : u"\"%1\" in %2"_s.arg(row.setting, settingsFile);
        if (row.optional && row.value.trimmed().isEmpty()) {
            report.add(row.setting, CheckLevel::ok, u"not set: new item groups get none"_s);
            continue;
        }
        if (erp.tableColumns(row.table).empty()) continue;  // the table's own check failed
        if (rowExists(erp, row.table, row.value))
            report.add(name, CheckLevel::ok, u"the ERP %1 %2 exists"_s.arg(row.what, row.value.trimmed()));
        else
            report.add(name, CheckLevel::fail,
                       u"no ERP %1 with \"Aa\" '%2' in \"%3\""_s.arg(row.what, row.value, row.table),
                       u"set %1 to an existing %2"_s.arg(where, row.what));
    }
}

// Example: with the server at 12:00:00 and this machine at 12:01:30 the difference is 90, reported
// as "90 s ahead of" and, being over 60, as a warning. With a window of 5 minutes the remark about
// the window is added from 300 seconds on, in either direction.
void checkPosClock(pos::PosDatabase& pos, const QDateTime& now, int windowMinutes, InstallationReport& report) {
    const QDateTime server = posServerClock(pos);
    const qint64 seconds = server.secsTo(now);
    const QString detail = u"this machine is %1 s %2 the POS server"_s.arg(std::abs(seconds))
                               .arg(seconds >= 0 ? u"ahead of"_s : u"behind"_s);
    const QString fix = u"set both clocks by NTP (timedatectl set-ntp true); the stamps use the POS server's clock"_s;
    // The stamps come from the POS server's clock; this machine's dates the logs and the
    // history, which then disagree with the POS rows.
    if (std::abs(seconds) <= 60)
        report.add(u"Clock"_s, CheckLevel::ok, detail);
    else
        report.add(u"Clock"_s, CheckLevel::warn,
                   detail + (std::abs(seconds) >= qint64(windowMinutes) * 60
                                 ? u", more than the safety window (sync_window_minutes)"_s
                                 : QString()),
                   fix);
}

}  // namespace velka::sync
