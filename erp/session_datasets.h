// The datasets as the session's start-up needs them: ErpDatasets with the two start-up steps it
// keeps for its owner, the lookups' sort orders and the in-memory answer texts, opened to the
// session that holds it.
#pragma once

#include "erp/erp_datasets.h"

namespace velka::erp {

class SessionDatasets final : public ErpDatasets {
public:
    using ErpDatasets::ErpDatasets;
    // Start-up step 23.
    using ErpDatasets::applyLookupSortOrders;
    // "naioxi", loaded by step 24.
    db::Dataset& answerTexts() { return naioxi; }
};

}  // namespace velka::erp
