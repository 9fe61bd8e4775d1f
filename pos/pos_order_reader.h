// The POS orders `verify` judges: every order of a range of days and every order without a
// date, each with its details and their included rows, read in three set-based statements and
// merged by ID. Only reads.
#pragma once

#include "db/connection.h"
#include "pos/pos_database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace velka::pos {

struct PosIncludedRow {
    QVariant id;          // INCLUDED.ID
    QVariant ingredient;  // INGREDIENT
    QString details;      // DETAILS
    double quantity = 0;  // QTY (NULL reads 0)
    double price = 0;     // PRICE, VAT included
};

struct PosDetailRow {
    QVariant id;                           // ORDERDETAILS.ID
    QVariant kind;                         // KIND
    double quantity = 0;                   // QTY
    double price = 0;                      // PRICE, VAT included
    double vat = 0;                        // VAT, in hundredths of a percent (2400 is 24 %)
    std::vector<PosIncludedRow> included;  // by ID
};

struct PosOrderRow {
    qint64 id = 0;                      // ORDERS.ID
    QVariant customer;                  // CUSTOMER
    QVariant date;                      // ORDERDATE; invalid when NULL
    QString comments;                   // COMMENTS
    std::vector<PosDetailRow> details;  // by ID
};

class PosOrderReader {
public:
    // Requires: `pos` connected, `from` <= `to`. Opens the three reads; raises db::DatabaseError.
    PosOrderReader(PosDatabase& pos, const QDate& from, const QDate& to);
    ~PosOrderReader();
    PosOrderReader(const PosOrderReader&) = delete;
    PosOrderReader& operator=(const PosOrderReader&) = delete;

    // The next order by ID, with its rows; false after the last.
    bool next(PosOrderRow& order);

private:
    std::unique_ptr<db::Cursor> orders_, details_, included_;
    bool detailsLeft_ = false, includedLeft_ = false;
};

}  // namespace velka::pos
