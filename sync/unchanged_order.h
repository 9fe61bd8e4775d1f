// Whether an order read again within the safety window is already in the ERP exactly as the
// import would write it. Such an order is left alone: no write, no new number, no counter step.
#pragma once

#include "sync/order_plan.h"

namespace velka::sync {

// True when the ERP document of type `documentType` with the order's reference holds the
// customer, date, comment, lines and totals that importing `plan` would write (the number
// aside). Writes nothing; leaves `pvlhseis` in browse state and `grammes` empty. Requires: the
// plan without problems. Raises db::DatabaseError.
bool documentHoldsOrder(ImportContext& ctx, int documentType, const OrderPlan& plan);

}  // namespace velka::sync
