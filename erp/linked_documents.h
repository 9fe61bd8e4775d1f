// The ERP documents of a type that name a POS order ("Sxetika" starting with "^"), dated in a
// range or not dated at all: what `verify` looks through for documents whose order is gone.
#pragma once

#include "erp/schema_reads.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace velka::erp {

struct LinkedDocument {
    QString reference;  // "Sxetika": "^" and the order's ID
    QVariant date;      // "Hmeromhnia"; null when not dated
    double total = 0;   // "synolo_"
};

// The documents of `documentType` dated from `from` up to before `until`, and the undated ones,
// by date and reference. Raises db::DatabaseError.
std::vector<LinkedDocument> linkedDocuments(Database& erp, int documentType, const QDateTime& from,
                                            const QDateTime& until);

}  // namespace velka::erp
