// Reconciles the POS orders of a range of days against the ERP documents "Sync docs" writes for
// them: for every order, the document of the configured type with the reference "^" + ID is
// present or missing, and a present one holds the customer, date, comment, lines (item,
// quantity, net price, VAT, position) and totals that importing the order would write now. ERP
// documents of that type in the range whose POS order no longer exists are extra.
//
// The expected document comes from the same plan the import writes (planOrder), so what the
// report says is what a run would do. It only reads: no statement writes, no number is taken,
// no counter, stamp or held row changes.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace velka::sync {

class Connector;

enum class Discrepancy { missing, different, extra };

// One order (or extra document) that does not match, with what differs in words.
struct OrderDiscrepancy {
    QString orderId;  // ORDERS.ID (for an extra document: the ID its reference names)
    QDate day;        // the order's date (an extra document's date)
    Discrepancy kind = Discrepancy::different;
    QString detail;  // "line 20 net price: ERP 4.03, from the POS 4.84"
};

struct DayReconciliation {
    QDate day;
    int orders = 0;     // POS orders of the day
    int documents = 0;  // ERP documents of the type dated that day (extras included)
    int missing = 0;
    int different = 0;
    int extra = 0;
    double posTotal = 0;  // POS gross total: quantity × price with VAT of every detail and ingredient
    double erpTotal = 0;  // the documents' stored "synolo_"
};

struct Reconciliation {
    QDate from, to;
    int documentType = 0;
    std::vector<DayReconciliation> days;  // every day of the range, oldest first
    std::vector<OrderDiscrepancy> discrepancies;

    bool matches() const { return discrepancies.empty(); }
    // The per-day table, then one line per discrepancy.
    QString toText() const;
    QJsonObject toJson() const;
};

// Requires: the connector activated with its POS database connected. Raises velka::Error when
// orders_doc is no whole number (the message names the setting) or a run is in progress, and
// db::DatabaseError when a database cannot be read. `from` <= `to`.
Reconciliation reconcileOrders(Connector& connector, const QDate& from, const QDate& to);

}  // namespace velka::sync
