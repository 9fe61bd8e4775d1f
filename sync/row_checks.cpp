/*
 * Judges single values, or a whole edited row, against what the ERP can hold, and appends a
 * RowProblem for each misfit, so one pass over a row can gather several. Entries already in
 * `problems` stay, and a caller tells a good row by the list still being empty. Text limits come
 * from ErpColumnSizes, which asks the ERP at a table's first use and then answers from memory.
 * Shortening a list to a size is the one job here that changes a value.
 */
#include "sync/row_checks.h"

#include <cmath>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

// The result is stored only after textColumnSizes() has returned, so a read that throws leaves no
// entry and the next call asks again. The column may come in any letter case, but `table` is the
// key as given.
int ErpColumnSizes::sizeOf(const QString& table, const QString& column) {
    auto found = tables_.find(table);
    if (found == tables_.end()) found = tables_.insert(table, erp_.textColumnSizes(table));
    return found->value(column.toLower(), 0);
}

int characterCount(const QString& text) {
    int count = 0;
    // A character beyond the 16-bit range takes two UTF-16 units; leaving out the low one counts
    // the pair once, so a letter and an emoji have size 3 but count 2.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate()) ++count;
    return count;
}

namespace {

QString tooLong(int length, const QString& table, const QString& column, int size) {
    // Each arg() call fills the lowest numbers still open, so the calls must stay in the order of
    // %1 to %4.
    return u"text of %1 characters does not fit the ERP column \"%2\".\"%3\" (at most %4): shorten it in the POS"_s
        .arg(length)
        .arg(table, column)
        .arg(size);
}

}  // namespace

void checkFits(RowProblems& problems, ErpColumnSizes& sizes, const QString& table, const QString& column,
               const QString& posField, const QString& text) {
    const int size = sizes.sizeOf(table, column);
    const int length = characterCount(text);
    // A size of 0 means no known limit and passes any text; a text of exactly `size` characters
    // fits.
    if (size > 0 && length > size) problems.push_back({posField, tooLong(length, table, column, size)});
}

void checkFinite(RowProblems& problems, const QString& posField, double value) {
    if (!std::isfinite(value))
        problems.push_back({posField, u"%1 is not a finite number: correct it in the POS"_s.arg(value)});
}

void checkAmount(RowProblems& problems, const QString& posField, double value, const QString& what) {
    const QString subject = what.isEmpty() ? u"%1"_s.arg(value) : u"%1 = %2"_s.arg(what).arg(value);
    // The finite test must come first: NaN compares false with any limit and would pass the second
    // test. An infinity gets one problem, not two. Exactly 9.0e13 or -9.0e13 is still accepted.
    if (!std::isfinite(value))
        problems.push_back({posField, u"%1 is not a finite number: correct it in the POS"_s.arg(subject)});
    else if (std::fabs(value) > kLargestAmount)
        problems.push_back(
            {posField,
             u"%1 is beyond the largest amount kept to the cent (%2): correct it in the POS"_s.arg(subject).arg(
                 kLargestAmount)});
}

void checkPresent(RowProblems& problems, const QString& posField, const QVariant& value) {
    if (value.isNull()) problems.push_back({posField, u"is empty and the import needs it: fill it in the POS"_s});
}

QString fitList(const QString& list, int size, bool& cut) {
    cut = false;
    if (size <= 0 || characterCount(list) <= size) return list;
    cut = true;
    QString fitted;
    for (const QString& item : list.split(u',')) {
        const QString longer = fitted.isEmpty() ? item : fitted + u',' + item;
        // Stops at the first item that does not fit, so the result is the unbroken start of the
        // list: "12,345,6" at size 5 gives "12", although "12,6" would fit. A first item that is
        // too long gives an empty result with `cut` set.
        if (characterCount(longer) > size) break;
        fitted = longer;
    }
    return fitted;
}

void checkEditedRow(RowProblems& problems, const std::vector<erp::EditedColumn>& columns, const QString& table,
                    ErpColumnSizes& sizes, const std::map<QString, QString>& posFieldOf) {
    for (const erp::EditedColumn& column : columns) {
        const auto named = posFieldOf.find(column.name);
        const QString posField =
            named == posFieldOf.end() ? u"\"%1\""_s.arg(column.name) : u"%1 (\"%2\")"_s.arg(named->second, column.name);
        // Floating columns are tested for being finite only; the kLargestAmount limit applies
        // where a caller uses checkAmount() itself. Columns of other types pass unchecked.
        switch (column.type) {
        case db::DataType::text:
        case db::DataType::fixedText: checkFits(problems, sizes, table, column.name, posField, column.text); break;
        case db::DataType::floating: checkFinite(problems, posField, column.number); break;
        default: break;
        }
    }
}

}  // namespace velka::sync
