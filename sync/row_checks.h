// Checks of a POS row before anything of it is written to the ERP: texts longer than their ERP
// column, numbers that are not finite, values the import needs that are null. A row with a
// problem is held (see held_rows.h) instead of failing the run or being stored damaged.
#pragma once

#include "erp/erp_reads.h"
#include "erp/erp_table.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace velka::sync {

struct RowProblem {
    QString field;   // the POS field, with the ERP column it goes to where there is one
    QString reason;  // what is wrong and what to correct
};
using RowProblems = std::vector<RowProblem>;

// How many characters the ERP's text columns hold, read from the database's own metadata once
// per table and run (ERP databases of different versions size their columns differently).
class ErpColumnSizes {
public:
    explicit ErpColumnSizes(erp::ErpReads erp) : erp_(erp) {}
    // Characters `table`.`column` holds; 0 when it is no sized text column. Raises
    // db::DatabaseError when the metadata cannot be read.
    int sizeOf(const QString& table, const QString& column);

private:
    erp::ErpReads erp_;
    QHash<QString, QHash<QString, int>> tables_;  // table -> lower-case column -> size
};

// Characters of `text` as the database counts them (code points).
int characterCount(const QString& text);

// A problem naming `posField` when `text` is longer than `table`.`column` holds.
void checkFits(RowProblems& problems, ErpColumnSizes& sizes, const QString& table, const QString& column,
               const QString& posField, const QString& text);
// A problem when `value` is infinite or not a number.
void checkFinite(RowProblems& problems, const QString& posField, double value);
// The largest amount a double still holds to the cent (2^53 cents): quantities, prices and
// line values beyond it are taken for a fault of the POS row, never stored.
inline constexpr double kLargestAmount = 9.0e13;
// A problem when `value` is not finite or beyond kLargestAmount either way; `what` says how
// the value came about when it is not the field itself ("QTY x PRICE").
void checkAmount(RowProblems& problems, const QString& posField, double value, const QString& what = {});
// A problem when `value` is null: the import cannot do without it.
void checkPresent(RowProblems& problems, const QString& posField, const QVariant& value);

// A comma-joined list shortened to the items that fit `size` characters whole (0: no limit).
// `cut` tells whether anything was left out.
QString fitList(const QString& list, int size, bool& cut);

// Checks the columns of the row being edited or inserted (ErpTable::editedColumns) of `table`:
// texts that do not fit their column and numbers that are not finite. `posFieldOf` names the
// POS field each ERP column is filled from (columns not listed are named alone).
void checkEditedRow(RowProblems& problems, const std::vector<erp::EditedColumn>& columns, const QString& table,
                    ErpColumnSizes& sizes, const std::map<QString, QString>& posFieldOf);

}  // namespace velka::sync
