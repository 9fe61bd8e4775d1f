// One POS order's ERP document against the document the POS rows call for (ExpectedDocument):
// present and single; customer, date and comment; each line's item, description, unit,
// quantity, price, discount, VAT and position; a line left out or one too many; the totals
// with and without VAT. Each difference in one line that says what to do. Only reads.
#pragma once

#include "sync/cents.h"
#include "sync/expected_document.h"

#include <QString>
#include <vector>

namespace velka::sync {

struct DocumentDifference {
    // What differs: document, customer, date, comment, line, item, description, unit, quantity,
    // price, discount, vat, position or total.
    QString field;
    int line = 0;  // the line's position ("order"), 0 when the difference is no line's
    QString detail;
};

struct DocumentCheck {
    int documents = 0;   // ERP documents of the type with the order's reference
    Cents erpTotal = 0;  // their "synolo_", all of them
    std::vector<DocumentDifference> differences;
};

// Requires: the ERP connection open. Raises db::DatabaseError.
DocumentCheck checkDocument(erp::ErpReads erp, int documentType, const ExpectedDocument& expected, ErpLookups& lookups);

}  // namespace velka::sync
