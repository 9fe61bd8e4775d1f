// Reconciles the POS orders of a range of days, and every POS order without a date, against the
// ERP documents "Sync docs" writes for them (the configured document type, the reference "^" +
// order ID). The POS is the judge: verify reads the orders, their details and included rows
// itself and works out the document they call for by the order import's rules
// (ExpectedDocument), then compares: present, customer, date, comment, each line's item,
// description, unit, quantity, price, discount, VAT and position, and the totals. ERP
// documents of the type dated in the range (or undated) whose POS order is gone are extra.
//
// Money is compared in whole cents (sync/cents.h), quantities and rates within a millionth.
// It only reads: no statement writes, no number is taken, no counter, stamp or held row changes.
#pragma once

#include "sync/cents.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace velka::sync {

class Connector;

enum class Discrepancy { missing, different, extra };

// One thing that does not match, in one line.
struct OrderDiscrepancy {
    QString orderId;  // ORDERS.ID (for an extra document: the ID its reference names)
    QDate day;        // the order's date (an extra document's); null for an undated order
    Discrepancy kind = Discrepancy::different;
    QString field;   // document, customer, date, comment, line, item, description, unit,
                     // quantity, price, discount, vat, position or total
    int line = 0;    // the line's position, 0 when the difference is no line's
    QString detail;  // "line 30 for KIND 8 price with VAT: ERP 9.00, expected 3.00"
};

// The orders of one day (or the undated ones) and their documents. Orders count once each:
// `missing` and `different` count orders, not differences.
struct DayReconciliation {
    QDate day;          // null: the orders without a date
    int orders = 0;     // POS orders
    int documents = 0;  // their ERP documents, and the extra ones dated that day
    int missing = 0;
    int different = 0;
    int extra = 0;
    Cents posTotal = 0;  // Σ QTY × PRICE (VAT included) of every detail and included row
    Cents erpTotal = 0;  // Σ "synolo_" of the documents

    bool totalsMatch() const { return posTotal == erpTotal; }
};

struct Reconciliation {
    QDate from, to;
    int documentType = 0;
    std::vector<DayReconciliation> days;  // every day of the range, oldest first
    DayReconciliation undated;            // the POS orders without a date, whatever the range
    std::vector<OrderDiscrepancy> discrepancies;

    // No discrepancy and, on every day, the POS total equals the ERP total.
    bool matches() const;
    // The per-day table (with a row "undated" when there are such orders), then one line per
    // discrepancy.
    QString toText() const;
    // Version 2, described in the README ("Checking the books"): amounts as decimal strings.
    QJsonObject toJson() const;
};

// Requires: the connector activated with its POS database connected. Raises velka::Error when
// orders_doc is no whole number (the message names the setting) or a run is in progress, and
// db::DatabaseError when a database cannot be read. `from` <= `to`.
Reconciliation reconcileOrders(Connector& connector, const QDate& from, const QDate& to);

}  // namespace velka::sync
