/*
 * Runs one parameterised query over pvlhseis and copies its rows, in query order, into a list that
 * is empty when nothing matches.
 */
#include "erp/linked_documents.h"

namespace velka::erp {

using namespace Qt::Literals::StringLiterals;

std::vector<LinkedDocument> linkedDocuments(Database& erp, int documentType, const QDateTime& from,
                                            const QDateTime& until) {
    // Undated rows need their own condition, since comparing null with a bound is never true in
    // SQL.
    std::unique_ptr<db::Cursor> docs = erp.openCursor(
        u"select \"Sxetika\", \"Hmeromhnia\", \"synolo_\" from \"pvlhseis\" where \"Parastatiko\" = ? and "
        "\"Sxetika\" starting with '^' and ((\"Hmeromhnia\" >= ? and \"Hmeromhnia\" < ?) or \"Hmeromhnia\" is "
        "null) "
        "order by \"Hmeromhnia\", \"Sxetika\""_s,
        {documentType, from, until});
    std::vector<LinkedDocument> documents;
    while (docs->fetch())
        documents.push_back(LinkedDocument{docs->value(0).toString(), docs->value(1), docs->value(2).toDouble()});
    return documents;
}

}  // namespace velka::erp
