// Whether an order read again is already in the ERP as the import would write it. Such an order
// is left alone: no write, no new number, no counter step.
#pragma once

#include "sync/order_plan.h"

#include <QHash>
#include <vector>

namespace velka::sync {

// True when the ERP document of type `documentType` with the order's reference holds the
// customer, date, comment, lines and totals that importing `plan` would write (the number
// aside). Writes nothing; leaves `pvlhseis` in browse state and `grammes` empty. Requires: the
// plan without problems. Raises db::DatabaseError.
bool documentHoldsOrder(ImportContext& ctx, int documentType, const OrderPlan& plan);

// A digest of what the ERP document `document` holds of the columns the import writes (customer,
// date, comment, total, and per line item, unit, VAT, code, description, quantity, price, discount and
// position). Taken right after the import wrote the document and again before a rewrite, it tells
// whether someone edited the document in the ERP meanwhile. Raises db::DatabaseError.
QString documentFingerprint(erp::ErpReads erp, const QVariant& document);
// The same digest for each of the documents `documents`, read together: what a group of orders
// wrote, taken before it commits.
QHash<qint64, QString> documentFingerprints(erp::ErpReads erp, const std::vector<qint64>& documents);

}  // namespace velka::sync
