// What importing one POS order would write, worked out before anything is written: the lines
// (a line per ordered product, a line per included ingredient) and the problems that hold the
// order back. The import writes the plan; the safety window compares it with the ERP document.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "pos/order_rows.h"
#include "sync/import_context.h"
#include "sync/row_checks.h"

namespace velka::sync {

struct PlannedLine {
    ErpItem item;
    double vatPercent = 0;  // "fpa_"
    QString description;    // "PerigrafhEidoys"
    double quantity = 0;    // "Posothta"
    double priceWithVat = 0;
    int position = 0;  // "order": 10, 20, ...

    // "Timh": the price without VAT.
    double netPrice() const { return priceWithoutVat(priceWithVat, vatPercent); }
};

struct OrderPlan {
    QString id;            // ORDERS.ID
    QString reference;     // "Sxetika": "^" + ID
    QString customerId;    // ORDERS.CUSTOMER
    QString customerCode;  // the ERP customer code: prefix + ORDERS.CUSTOMER
    QVariant orderDate;    // ORDERS.ORDERDATE
    QString comment;       // "Sxolio": COMMENTS normalised
    std::vector<PlannedLine> lines;
    RowProblems problems;  // non-empty: the order is held
};

// Requires: `itemQuery` on the ERP connection. Finds the items of the order's details and
// included rows (as read with the order); writes nothing. A row whose item is missing in the ERP
// or held is a problem of the plan. The order's customer is not looked at.
OrderPlan planOrder(ImportContext& ctx, erp::ItemLookup& itemQuery, const pos::OrderHead& order,
                    const pos::OrderDetailLines& details);

// The POS text normalised as the order import stores it.
QString normalizedOrderText(const QString& text);

}  // namespace velka::sync
