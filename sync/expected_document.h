// The ERP document a POS order should have, worked out from the POS rows by the rules of the
// order import, independently of the import itself: what `verify` holds the ERP to.
//
// A line per order detail (its product's ERP item, VAT/100, the item's unit and description),
// after it a line per included row of that detail (the ingredient's item, the item's VAT rate,
// DETAILS normalised and a blank before the item's description), every line with discount 0,
// the net price PRICE × 100 / (VAT + 100), positions 10, 20, ... in the order of the rows by ID.
// A line whose item is not in the ERP keeps its place and says so.
#pragma once

#include "pos/pos_order_reader.h"
#include "sync/cents.h"
#include "sync/connector_settings.h"
#include "sync/import_context.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace velka::sync {

using pos::PosDetailRow;
using pos::PosIncludedRow;
using pos::PosOrderRow;

// The ERP customers and items a verification names, each looked up once.
class ErpLookups {
public:
    explicit ErpLookups(erp::ErpReads erp) : erp_(erp) {}
    // The item with the code (the first row the import's item query returns), if any.
    std::optional<ErpItem> item(const QString& code);
    // Whether a customer has the code.
    bool hasCustomer(const QString& code);

private:
    erp::ErpReads erp_;
    QHash<QString, std::optional<ErpItem>> items_;
    QHash<QString, bool> customers_;
};

struct ExpectedLine {
    int position = 0;                  // "order": 10, 20, ...
    QString source;                    // "KIND 5", "INGREDIENT 3"
    QString code;                      // the ERP item code: prefix + POS ID
    std::optional<ErpItem> item;       // none: no ERP item has the code
    QString description;               // "PerigrafhEidoys" (with an item)
    double quantity = 0;               // "Posothta"
    double priceWithVat = 0;           // the POS PRICE
    std::optional<double> vatPercent;  // "fpa_"; an ingredient's is its item's, unknown without one

    // "line 20 for KIND 5"
    QString name() const;
};

struct ExpectedDocument {
    QString orderId;       // ORDERS.ID
    QString reference;     // "Sxetika": "^" + ID
    QVariant orderDate;    // "Hmeromhnia"; invalid for an undated order
    QString customerCode;  // customers_prefix + CUSTOMER
    QString comment;       // "Sxolio": COMMENTS normalised
    std::vector<ExpectedLine> lines;
    Cents total = 0;                // Σ QTY × PRICE, VAT included: "synolo_"
    std::optional<Cents> netTotal;  // Σ QTY × net price: "synolofpa_"; none when a rate is unknown
};

ExpectedDocument expectedDocument(const PosOrderRow& order, const ConnectorSettings& settings, ErpLookups& lookups);

}  // namespace velka::sync
