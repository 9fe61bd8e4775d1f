// The POS orders as the order import takes them: an order's row as it was read (with its
// fingerprint), and its details with their included rows. The details of many orders come in
// one read, so an import sends one statement for a run of orders rather than one per order.
// Only reads.
#pragma once

#include "db/read_query.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace velka::pos {

// A column's value as read, with the column's type: it reads as the query's field read it.
struct PosValue {
    QVariant value;
    db::DataType type = db::DataType::text;

    bool isNull() const { return value.isNull(); }
    QString asString() const;
    double asFloat() const;  // raises ConvertError when the text is not a number
};

// The row of an order: ID, CUSTOMER, ORDERDATE, COMMENTS and FINGERPRINT.
struct OrderHead {
    PosValue id;
    PosValue customer;
    PosValue orderDate;
    PosValue comments;
    QString fingerprint;
};

// A row of an order's details with their included rows: a detail, and one of its included rows
// (the INCLUDED_ columns are empty for a detail without any).
struct OrderDetailLine {
    PosValue id;  // ORDERDETAILS.ID
    PosValue kind;
    PosValue quantity;
    PosValue price;
    PosValue vat;
    PosValue includedId;
    PosValue includedIngredient;
    PosValue includedDetails;
    PosValue includedQuantity;
    PosValue includedPrice;
};

// Details of one order, by detail ID, then included row ID.
using OrderDetailLines = std::vector<OrderDetailLine>;

// Orders whose details one statement reads.
inline constexpr int kOrdersPerDetailsRead = 50;

// The current row of `orders`, run with one of the order statements that read FINGERPRINT.
OrderHead currentOrderHead(db::ReadQuery& orders);

// The details of the orders `orderIds` (ORDERS.ID values, at most kOrdersPerDetailsRead), read
// on `rows` in one statement, by the order's ID as text. An order without details has no entry.
QHash<QString, OrderDetailLines> readOrderDetails(db::ReadQuery& rows, const std::vector<QVariant>& orderIds);

}  // namespace velka::pos
