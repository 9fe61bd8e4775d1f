/*
 * Sends SQL to the ERP database and turns the rows into ErpItem, StoredDocument and StoredLine
 * values. The select texts and the helpers that read their rows are paired by column position, so
 * the two must change together. ErpReads keeps nothing between calls, while ItemLookup holds the
 * items it has found and asks the database only for a code it does not hold. A document's header
 * and lines come from separate statements: the reads by record number fetch both, the two reads by
 * document type leave the lines to readLines.
 */
#include "erp/erp_reads.h"

#include <algorithm>

namespace velka::erp {

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns of ErpItem only, in the order itemOf reads them; a where clause follows.
const QString itemSelect = u"select \"Aa\", \"Monada\", \"fpaT\", \"Kvdikos\", \"Perigrafh\" from \"apouhkh\" where "_s;
// Built from itemSelect when the program loads, so it must stay below it: constants in one source
// file are initialised in the order they are written.
const QString itemByCodeStatement = itemSelect + u"\"Kvdikos\"=?"_s;

// Reads by position, so a column moved in itemSelect must move here too. A NULL rate becomes 0 and
// a NULL code or description an empty string, while record number and unit stay as QVariant and
// keep their NULL.
ErpItem itemOf(db::Cursor& row) {
    return ErpItem{row.value(0), row.value(1), row.value(2).toDouble(), row.value(3).toString(),
                   row.value(4).toString()};
}

// The header columns of a stored document, with its customer's code; a where clause follows.
const QString documentHeaderColumns =
    u"select p.\"Aa\", p.\"Kvdikospelath\", c.\"Kvdikos\", p.\"Hmeromhnia\", p.\"Sxolio\", p.\"synolo_\", "
    "p.\"synolofpa_\", p.\"Sxetika\" "_s;
// The left join keeps a document whose customer record is gone; an inner join would drop it from
// the results. storedDocument takes only the columns and adds its own joins, so the aliases p and
// c must mean the same tables there.
const QString documentHeaderSelect =
    documentHeaderColumns + u"from \"pvlhseis\" p left join \"pelates\" c on c.\"Aa\" = p.\"Kvdikospelath\" "_s;

// The columns of StoredLine, in its order; a where clause follows.
const QString lineSelect =
    u"select \"Eidos\", \"KvdikosEidoys\", \"PerigrafhEidoys\", \"Monada\", \"Posothta\", \"Timh\", \"fpa_\", "
    "\"Ekptvsh\", \"order\" from \"grammes\" "_s;

// The line of lineSelect's columns, from column `first` on.
StoredLine lineOf(const db::Cursor& row, int first = 0) {
    // With `first` = 1 the item comes from column 1 and the position from column 9, which leaves
    // column 0 to the caller for the document's record number.
    return StoredLine{row.value(first),     row.value(first + 1), row.value(first + 2),
                      row.value(first + 3), row.value(first + 4), row.value(first + 5),
                      row.value(first + 6), row.value(first + 7), row.value(first + 8)};
}

// `value(i)`: the i-th column of documentHeaderSelect's row.
template <class Row>
StoredDocument headerOf(const Row& value) {
    // The lines stay empty here, as the header columns carry none.
    StoredDocument document;
    document.record = value(0);
    document.customer = value(1);
    document.customerCode = value(2);
    document.date = value(3);
    document.comment = value(4);
    document.total = value(5);
    document.netTotal = value(6);
    document.reference = value(7);
    return document;
}

// For a cursor this overload and the template match equally well, and the plain function then
// wins; a lambda fits only the template.
StoredDocument headerOf(const db::Cursor& row) {
    return headerOf([&](int column) { return row.value(column); });
}

}  // namespace

std::optional<ErpItem> ErpReads::itemByCode(const QString& code) {
    std::unique_ptr<db::Cursor> row = connection_.openCursor(itemByCodeStatement, {code});
    if (!row->fetch()) return std::nullopt;
    return itemOf(*row);
}

// The inner select sits in a query on the one-row table rdb$database, so a row comes back even for
// an unknown code, with NULL in it. That NULL is what becomes nullopt.
std::optional<QVariant> ErpReads::customerRecord(const QString& code) {
    const QVariant record = connection_.queryValue(
        u"select (select first 1 \"Aa\" from \"pelates\" where \"Kvdikos\" = ?) from rdb$database"_s, {code});
    if (record.isNull()) return std::nullopt;
    return record;
}

// 120 codes take three reads, from 0, 50 and 100; the last has 20 codes and 30 NULLs, which equal
// no stored code. An empty list sends no statement.
QSet<QString> ErpReads::customerCodesIn(const QStringList& codes) {
    // A fixed number of parameters (the unused ones NULL), so the statement is prepared once.
    constexpr int kCodesPerRead = 50;
    static const QString sql =
        u"select \"Kvdikos\" from \"pelates\" where \"Kvdikos\" in ("_s + db::parameterMarkers(kCodesPerRead) + u")"_s;
    QSet<QString> found;
    for (qsizetype first = 0; first < codes.size(); first += kCodesPerRead) {
        QVariantList keys;
        for (const QString& code : codes.mid(first, kCodesPerRead)) keys.append(code);
        std::unique_ptr<db::Cursor> row = connection_.openCursor(sql, db::paddedParams(keys, kCodesPerRead));
        while (row->fetch()) found.insert(row->value(0).toString());
    }
    return found;
}

// Unlike "like", "starting with" takes % and _ in the prefix as ordinary characters, so nothing
// needs escaping.
QSet<QString> ErpReads::itemCodesStartingWith(const QString& prefix) {
    QSet<QString> codes;
    std::unique_ptr<db::Cursor> row =
        connection_.openCursor(u"select \"Kvdikos\" from \"apouhkh\" where \"Kvdikos\" starting with ?"_s, {prefix});
    while (row->fetch()) codes.insert(row->value(0).toString());
    return codes;
}

// The record is selected first but stored second in the pair, hence the swapped column numbers.
// Groups that share a name each keep their own entry.
std::vector<std::pair<QString, QVariant>> ErpReads::itemGroups() {
    std::vector<std::pair<QString, QVariant>> groups;
    std::unique_ptr<db::Cursor> row =
        connection_.openCursor(u"select \"Aa\", \"Omada\" from \"omades\" order by \"Aa\""_s);
    while (row->fetch()) groups.emplace_back(row->value(1).toString(), row->value(0));
    return groups;
}

// Look columns up in lower case. A column of another type is absent from the result, which differs
// from a size of 0.
QHash<QString, int> ErpReads::textColumnSizes(const QString& table) {
    QHash<QString, int> columns;
    for (const db::ColumnInfo& info : connection_.tableColumns(table))
        if (info.type == db::DataType::text || info.type == db::DataType::fixedText)
            columns.insert(info.name.toLower(), info.size);
    return columns;
}

// Several documents may carry one reference. They are ordered by record number, not by date.
std::vector<StoredDocument> ErpReads::storedDocuments(int documentType, const QString& reference) {
    std::vector<StoredDocument> documents;
    std::unique_ptr<db::Cursor> row = connection_.openCursor(
        documentHeaderSelect + u"where p.\"Parastatiko\" = ? and p.\"Sxetika\" = ? order by p.\"Aa\""_s,
        {documentType, reference});
    while (row->fetch()) documents.push_back(headerOf(*row));
    return documents;
}

std::vector<StoredDocument> ErpReads::orderDocuments(int documentType, const QDateTime& from, const QDateTime& until) {
    std::vector<StoredDocument> documents;
    // The range is half-open: from 1 March 00:00 until 2 March 00:00 covers just that day, and
    // adjoining ranges share no dated document. The outer parentheses matter, because "and" binds
    // tighter than "or": without them undated documents of every type would come back.
    std::unique_ptr<db::Cursor> row = connection_.openCursor(
        documentHeaderSelect +
            u"where p.\"Parastatiko\" = ? and p.\"Sxetika\" starting with '^' and ((p.\"Hmeromhnia\" >= ? and "
            "p.\"Hmeromhnia\" < ?) or p.\"Hmeromhnia\" is null) order by p.\"Hmeromhnia\", p.\"Sxetika\""_s,
        {documentType, from, until});
    while (row->fetch()) documents.push_back(headerOf(*row));
    return documents;
}

std::optional<StoredDocument> ErpReads::storedDocument(const QVariant& record) {
    // One row whether or not the document is there, so it comes in one exchange with the server.
    const std::vector<QVariant> row =
        connection_.queryRow(documentHeaderColumns +
                                 u"from rdb$database left join \"pvlhseis\" p on p.\"Aa\" = ? left join \"pelates\" c "
                                 "on c.\"Aa\" = p.\"Kvdikospelath\""_s,
                             {record});
    // The record is compared in the join's "on", not in a "where", so a missing document leaves
    // its columns NULL instead of removing the row. A NULL record number in column 0 therefore
    // means there is no such document.
    if (row.front().isNull()) return std::nullopt;
    StoredDocument document = headerOf([&](int column) { return row[std::size_t(column)]; });
    readLines(document);
    return document;
}

// Needs document.record to be set, as the lines are found by it. Lines with the same "order" fall
// back to their record number, which keeps the sequence stable.
void ErpReads::readLines(StoredDocument& document) {
    std::unique_ptr<db::Cursor> row =
        connection_.openCursor(lineSelect + u"where \"Aapar\" = ? order by \"order\", \"Aa\""_s, {document.record});
    // Cleared only after the cursor has opened, so an error in opening it leaves the earlier lines
    // in place; a second call replaces the lines instead of adding to them.
    document.lines.clear();
    while (row->fetch()) document.lines.push_back(lineOf(*row));
}

ErpReads::StoredDocuments ErpReads::storedDocuments(const std::vector<qint64>& records) {
    // A fixed count of markers, the last record repeating in the spare ones: one prepared text.
    constexpr std::size_t kRecordsPerRead = 50;
    const QString markers = db::parameterMarkers(int(kRecordsPerRead));
    StoredDocuments documents;
    for (std::size_t first = 0; first < records.size(); first += kRecordsPerRead) {
        db::Params params;
        // With 60 records the second pass starts at 50: k from 0 to 9 gives records 50 to 59, and
        // the other 40 markers repeat record 59. A value repeated inside "in" does not repeat its
        // rows. size() - 1 cannot wrap, as the outer loop does not run for an empty list.
        for (std::size_t k = 0; k < kRecordsPerRead; ++k)
            params.append(records[std::min(first + k, records.size() - 1)]);
        std::unique_ptr<db::Cursor> row =
            connection_.openCursor(documentHeaderSelect + u"where p.\"Aa\" in ("_s + markers + u")"_s, params);
        while (row->fetch()) {
            StoredDocument header = headerOf(*row);
            const qint64 record = header.record.toLongLong();
            documents.headers.emplace(record, std::move(header));
        }
        // mid(7) cuts the leading "select " off lineSelect so that "Aapar" can go in front, and
        // lineOf then starts at column 1. The sort puts each document's lines in position order
        // before they are appended.
        row = connection_.openCursor(u"select \"Aapar\", "_s + lineSelect.mid(7) + u"where \"Aapar\" in ("_s + markers +
                                         u") order by \"Aapar\", \"order\", \"Aa\""_s,
                                     params);
        while (row->fetch()) documents.lines[row->value(0).toLongLong()].push_back(lineOf(*row, 1));
    }
    return documents;
}

// Takes the connection out of the handle, not the handle itself, so `reads` may be a temporary;
// the connection must outlive the lookup.
ItemLookup::ItemLookup(ErpReads reads) : query_(reads.connection_, u"genquery"_s), connection_(reads.connection_) {}

// Two prefixes give "starting with ? or ... starting with ?" with two parameters. No prefixes must
// return early, since the text would otherwise end at "where".
void ItemLookup::readAll(const QStringList& prefixes) {
    if (prefixes.isEmpty()) return;
    QString sql = itemSelect;
    db::Params params;
    for (const QString& prefix : prefixes) {
        if (!params.isEmpty()) sql += u" or "_s;
        sql += u"\"Kvdikos\" starting with ?"_s;
        params.append(prefix);
    }
    std::unique_ptr<db::Cursor> rows = connection_.openCursor(sql, params);
    while (rows->fetch()) {
        const ErpItem item = itemOf(*rows);
        // An item already held stays as it is, so a code keeps the same values through the run; of
        // several rows with one code the first fetched counts.
        if (!found_.contains(item.code)) found_.insert(item.code, item);
    }
}

std::optional<ErpItem> ItemLookup::find(const QString& code) {
    const auto known = found_.constFind(code);
    if (known != found_.constEnd()) return *known;
    query_.execute(itemByCodeStatement, {code});
    if (query_.eof()) return std::nullopt;
    ErpItem item;
    item.recordNumber = query_.fieldByName(u"Aa"_s).value();
    item.unit = query_.fieldByName(u"Monada"_s).value();
    item.vatRate = query_.fieldByName(u"fpaT"_s).asFloat();
    item.code = query_.fieldByName(u"Kvdikos"_s).asString();
    item.description = query_.fieldByName(u"Perigrafh"_s).asString();
    query_.close();
    // Kept under the code asked for, not the one the row returned, so the same request is answered
    // from memory next time even if the two are spelled differently.
    found_.insert(code, item);
    return item;
}

}  // namespace velka::erp
