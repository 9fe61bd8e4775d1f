/*
 * Works out the document the ERP should hold for a POS order, without writing anything.
 * expectedDocument fills the header from the order, then makes a line of each detail row, followed
 * directly by one for each ingredient included in it. ErpLookups finds the items and customers by
 * code and remembers the answers.
 */
#include "sync/expected_document.h"

#include "util/text.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

// A code without an item is remembered too, so it is queried only once; an item added later stays
// unseen by this object.
std::optional<ErpItem> ErpLookups::item(const QString& code) {
    auto found = items_.find(code);
    if (found != items_.end()) return found.value();
    // The import's item query, first row.
    std::optional<ErpItem> item = erp_.itemByCode(code);
    items_.insert(code, item);
    return item;
}

bool ErpLookups::hasCustomer(const QString& code) {
    auto known = customers_.find(code);
    if (known != customers_.end()) return known.value();
    const bool found = erp_.customerRecord(code).has_value();
    customers_.insert(code, found);
    return found;
}

QString ExpectedLine::name() const { return u"line %1 for %2"_s.arg(position).arg(source); }

ExpectedDocument expectedDocument(const PosOrderRow& order, const ConnectorSettings& settings, ErpLookups& lookups) {
    ExpectedDocument doc;
    doc.orderId = QString::number(order.id);
    doc.reference = u"^"_s + doc.orderId;
    doc.orderDate = order.date;
    doc.customerCode = settings.customersPrefix + order.customer.toString();
    doc.comment = normalizedText(order.comments);

    int position = 10;
    double total = 0, netTotal = 0;
    bool netKnown = true;
    auto add = [&](ExpectedLine line) {
        line.position = position;
        position += 10;
        total += line.quantity * line.priceWithVat;
        if (line.vatPercent)
            netTotal += line.quantity * priceWithoutVat(line.priceWithVat, *line.vatPercent);
        else
            netKnown = false;
        doc.lines.push_back(std::move(line));
    };
    for (const PosDetailRow& detail : order.details) {
        ExpectedLine product;
        product.source = u"KIND "_s + detail.kind.toString();
        product.code = settings.productsPrefix + detail.kind.toString();
        product.item = lookups.item(product.code);
        if (product.item) product.description = product.item->description;
        product.quantity = detail.quantity;
        product.priceWithVat = detail.price;
        // The POS rate is in hundredths of a percent: 2400 becomes 24.
        product.vatPercent = detail.vat / 100;
        add(std::move(product));
        for (const PosIncludedRow& included : detail.included) {
            ExpectedLine ingredient;
            ingredient.source = u"INGREDIENT "_s + included.ingredient.toString();
            ingredient.code = settings.ingredientsPrefix + included.ingredient.toString();
            ingredient.item = lookups.item(ingredient.code);
            if (ingredient.item) {
                ingredient.description = valueIfSet(normalizedText(included.details) + u' ', included.details) +
                                         ingredient.item->description;
                // An ingredient takes its rate from the ERP item, so without an item it has none
                // and the document gets no netTotal.
                ingredient.vatPercent = ingredient.item->vatRate;
            }
            ingredient.quantity = included.quantity;
            ingredient.priceWithVat = included.price;
            add(std::move(ingredient));
        }
    }
    doc.total = toCents(total);
    if (netKnown) doc.netTotal = toCents(netTotal);
    return doc;
}

}  // namespace velka::sync
