#include "sync/installation_checks.h"

#include "db/connection.h"
#include "erp/erp_datasets.h"
#include "sync/connector_settings.h"
#include "sync/sync_state.h"

#include <QJsonArray>
#include <QSet>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// Tables the imports insert into: each insert draws its key from "gen_<table>_id".
const QString kInsertedTables[] = {u"pelates"_s, u"doy"_s, u"apouhkh"_s, u"omades"_s, u"pvlhseis"_s, u"grammes"_s};

// The columns the imports search by, row by row: without an index each search reads the whole
// table, so a run slows down with the square of the database's size.
struct SearchedColumn {
    QString table;
    QString column;
    QString what;
};
const SearchedColumn kSearched[] = {
    {u"pelates"_s, u"Kvdikos"_s, u"customers by code"_s},
    {u"apouhkh"_s, u"Kvdikos"_s, u"items by code"_s},
    {u"pvlhseis"_s, u"Sxetika"_s, u"documents by reference"_s},
    {u"grammes"_s, u"Aapar"_s, u"lines by document"_s},
};

enum class TypeFamily { number, date, time, text, blob };

TypeFamily familyOf(db::DataType type) {
    switch (type) {
    case db::DataType::integer:
    case db::DataType::smallint:
    case db::DataType::bigint:
    case db::DataType::floating:
    case db::DataType::boolean: return TypeFamily::number;
    case db::DataType::date:
    case db::DataType::dateTime: return TypeFamily::date;
    case db::DataType::time: return TypeFamily::time;
    case db::DataType::text:
    case db::DataType::fixedText:
    case db::DataType::memo: return TypeFamily::text;
    case db::DataType::blob: return TypeFamily::blob;
    }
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

bool hasIndexOn(db::Connection& erp, const QString& table, const QString& column) {
    return erp.queryValue(
                  u"select count(*) from rdb$indices i join rdb$index_segments s "
                  "on s.rdb$index_name = i.rdb$index_name where i.rdb$relation_name = ? "
                  "and s.rdb$field_name = ? and s.rdb$field_position = 0 "
                  "and coalesce(i.rdb$index_inactive, 0) = 0"_s,
                  {table, column})
               .toInt() > 0;
}

bool hasGenerator(db::Connection& erp, const QString& name) {
    return erp.queryValue(u"select count(*) from rdb$generators where rdb$generator_name = ?"_s, {name}).toInt() > 0;
}

bool rowExists(db::Connection& erp, const QString& table, const QString& key) {
    bool isNumber = false;
    const int aa = key.trimmed().toInt(&isNumber);
    return isNumber && erp.queryValue(u"select count(*) from \"%1\" where \"Aa\" = ?"_s.arg(table), {aa}).toInt() > 0;
}

// Character sets that carry Greek letters.
bool carriesGreek(const QString& charset) {
    static const QSet<QString> sets{u"UTF8"_s, u"UNICODE_FSS"_s, u"WIN1253"_s, u"ISO8859_7"_s};
    return sets.contains(charset.trimmed().toUpper());
}

}  // namespace

void InstallationReport::add(QString name, CheckLevel level, QString detail, QString fix) {
    checks.push_back(InstallationCheck{std::move(name), level, std::move(detail), std::move(fix)});
}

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
        text += u"%1 %2: %3\n"_s.arg(levelName(c.level), -4).arg(c.name, c.detail);
        if (c.level != CheckLevel::ok && !c.fix.isEmpty()) text += u"     fix: "_s + c.fix + u'\n';
        warnings += c.level == CheckLevel::warn ? 1 : 0;
        failures += c.level == CheckLevel::fail ? 1 : 0;
    }
    return text + u"\n%1 checks: %2 failed, %3 warnings.\n"_s.arg(checks.size()).arg(failures).arg(warnings);
}

QJsonObject InstallationReport::toJson() const {
    QJsonArray rows;
    for (const InstallationCheck& c : checks)
        rows.append(QJsonObject{
            {u"check"_s, c.name}, {u"level"_s, levelName(c.level)}, {u"detail"_s, c.detail}, {u"fix"_s, c.fix}});
    return QJsonObject{{u"version"_s, 1}, {u"failed"_s, failed()}, {u"checks"_s, rows}};
}

void checkErpSchema(erp::ErpDatasets& erp, InstallationReport& report) {
    db::Connection& connection = erp.erpDatabase;
    for (const erp::ImportedTable& imported : erp.importedTables()) {
        const QString& table = imported.name;
        const std::vector<db::ColumnInfo> columns = connection.tableColumns(table);
        if (columns.empty()) {
            report.add(u"ERP table %1"_s.arg(table), CheckLevel::fail, u"missing"_s,
                       u"upgrade the ERP database (the ERP's database upgrade in its settings)"_s);
            continue;
        }
        QStringList missing, mistyped;
        for (const erp::ImportedTable::Column& needed : imported.columns) {
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const db::ColumnInfo& c) {
                return c.name.compare(needed.name, Qt::CaseInsensitive) == 0;
            });
            if (column == columns.end())
                missing << needed.name;
            else if (familyOf(column->type) != familyOf(needed.type))
                mistyped << u"%1 is %2, the connector writes %3"_s.arg(needed.name, familyName(familyOf(column->type)),
                                                                       familyName(familyOf(needed.type)));
        }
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

    QStringList generators;
    for (const QString& table : kInsertedTables)
        if (!hasGenerator(connection, u"gen_%1_id"_s.arg(table))) generators << u"\"gen_%1_id\""_s.arg(table);
    if (generators.isEmpty())
        report.add(u"ERP generators"_s, CheckLevel::ok,
                   u"the %1 generators the inserts draw from are there"_s.arg(std::size(kInsertedTables)));
    else
        report.add(u"ERP generators"_s, CheckLevel::fail, u"missing: "_s + generators.join(u", "_s),
                   u"upgrade the ERP database, or: CREATE GENERATOR "_s + generators.join(u"; CREATE GENERATOR "_s) +
                       u"; (then set each to the highest \"Aa\" of its table)"_s);

    for (const SearchedColumn& searched : kSearched) {
        const QString name = u"ERP index on %1.%2"_s.arg(searched.table, searched.column);
        if (connection.tableColumns(searched.table).empty()) continue;  // the table's own check failed
        if (hasIndexOn(connection, searched.table, searched.column)) {
            report.add(name, CheckLevel::ok, u"the syncs find %1 through it"_s.arg(searched.what));
            continue;
        }
        report.add(name, CheckLevel::warn,
                   u"missing: every search of %1 reads the whole table, so the syncs slow down with the square of "
                   "the database's size"_s.arg(searched.what),
                   u"CREATE INDEX \"ix_%1_%2\" ON \"%3\" (\"%4\");"_s.arg(searched.table, searched.column.toLower(),
                                                                          searched.table, searched.column));
    }
}

bool posHoldsGreekText(db::Connection& pos) {
    // Greek and Coptic letters, U+0370 to U+03FF, in the texts the imports copy.
    for (const QString& sql : {u"select first 500 NAME from CUSTOMERS"_s, u"select first 500 NAME from KINDS"_s,
                               u"select first 500 NAME from INGREDIENTS"_s}) {
        std::unique_ptr<db::Cursor> rows = pos.openCursor(sql);
        while (rows->fetch()) {
            const QString text = rows->value(0).toString();
            if (std::any_of(text.begin(), text.end(),
                            [](QChar c) { return c.unicode() >= 0x370 && c.unicode() <= 0x3FF; }))
                return true;
        }
    }
    return false;
}

void checkErpCharacterSet(db::Connection& erp, const QString& charsetSetting, bool posHasGreekText,
                          InstallationReport& report) {
    const QString database =
        erp.queryValue(u"select trim(rdb$character_set_name) from rdb$database"_s).toString().trimmed();
    const QString connection = erp.params().charset;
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

void checkErpRows(db::Connection& erp, const ConnectorSettings& settings, const QString& defaultGroup,
                  const QString& settingsFile, InstallationReport& report) {
    struct Row {
        QString setting;
        QString value;
        QString table;
        QString what;
        bool optional;
    };
    const Row rows[] = {
        {u"orders_doc"_s, settings.ordersDocumentType, u"eidhpar"_s, u"document type"_s, false},
        {u"products_munit"_s, settings.productsUnit, u"monades"_s, u"unit"_s, false},
        {u"addons_munit"_s, settings.addonsUnit, u"monades"_s, u"unit"_s, false},
        {u"customers_id"_s, settings.customersTypeId, u"sxeseis"_s, u"customer kind"_s, false},
        {u"ingredients_subcat"_s, settings.ingredientsSubcategory, u"omades"_s, u"item group"_s, false},
        {u"omades_sel"_s, defaultGroup, u"omades"_s, u"item group"_s, true},
    };
    for (const Row& row : rows) {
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

void checkPosClock(db::Connection& pos, const QDateTime& now, int windowMinutes, InstallationReport& report) {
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
