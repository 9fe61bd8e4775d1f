// Lookup sources of documents and document types (settlements, transport, purposes, cash
// registers): field lists, display fields and the document types' sort order.
#include "erp/current_row.h"
#include "erp/dataset_fields.h"
#include "erp/document_datasets.h"

namespace velka::erp {

using namespace fields;

// Defines the small tables from which documents and document types take their display texts, and
// keeps two further steps on such rows. The constructor runs the definitions once, after those of
// the documents. Cash registers are read through two datasets, so that one can look up its related
// register in the other. The calculation event of the registers joins two keys into one text,
// while the sort order of the document types is set by a separate call.
void DocumentDatasets::defineLookupDatasets(db::Dataset& answerTexts) {
    // The test for null is needed because a comparison with null is not true in SQL. A row with
    // order 0 or null is loaded, one with -1 is not.
    diakanonismos.setSql(
        QStringLiteral("select * from \"diakanonismos\" \n"
                       "where (\"order\">-1 or \"order\" is null)\n"
                       "order by \"order\" asc"));
    diakanonismos.setUpdateTable(QStringLiteral("diakanonismos"));
    add(diakanonismos, {
                           {"Aa", DataType::integer},
                           {"Perigrafh", DataType::text},
                           {"other_payment_title", DataType::text},
                           {"Ejoflhuh", DataType::integer},
                           {"order", DataType::smallint},
                           {"accountingcode", DataType::text},
                           {"accountingnumber", DataType::text},
                       });
    lookup(diakanonismos, "ejoflhuh_", DataType::text, "Ejoflhuh", answerTexts, "Aa", "Apanthsh_m");

    // Named by table instead of by statement, so no filter applies and no separate update table is
    // set.
    tropos.setTableName(QStringLiteral("tropos"));
    add(tropos, {
                    {"Aa", DataType::integer},
                    {"Titlos", DataType::text},
                    {"courier", DataType::text},
                    {"senderid", DataType::text},
                    {"courieruser", DataType::text},
                    {"courierpass", DataType::text},
                    {"cpuser", DataType::text},
                    {"cppass", DataType::text},
                });

    skopos.setTableName(QStringLiteral("skopos"));
    add(skopos, {
                    {"Aa", DataType::integer},
                    {"Titlos", DataType::text},
                });

    tameia.setSql(
        QStringLiteral("select * from \"tameia\" \n"
                       "where   (\"order\">-1 or \"order\" is null)\n"
                       "order by \"order\" asc"));
    tameia.setUpdateTable(QStringLiteral("tameia"));
    add(tameia, {
                    {"Aa", DataType::integer},
                    {"Tameio", DataType::text},
                    {"sxetiko", DataType::integer},
                    {"ekdosh", DataType::smallint},
                    {"order", DataType::smallint},
                });
    // `sxetiko` holds the Aa of another cash register. Its title comes from `tameiam`, which has
    // no filter, so the title is found even when the related register is left out of `tameia`.
    lookup(tameia, "sxetiko_tameio", DataType::text, "sxetiko", tameiam, "Aa", "Tameio");
    lookup(tameia, "ekdosh_", DataType::text, "ekdosh", answerTexts, "Aa", "Apanthsh_m");
    calculated(tameia, "set_", DataType::text);

    tameiam.setTableName(QStringLiteral("tameia"));
    add(tameiam, {
                     {"Aa", DataType::integer},
                     {"Tameio", DataType::text},
                     {"sxetiko", DataType::integer},
                 });
}

void DocumentDatasets::computeDocumentTypeFields(db::Dataset&) {
    // `parastatiko_tameio` and `lhjeis_` serve the ERP's own screens; the connector leaves
    // them empty.
}

void DocumentDatasets::computeCashRegisterFields(db::Dataset& dataset) {
    // A register with Aa 3 and `sxetiko` 7 gets the text 3|7.
    field(dataset, "set_")
        .setValue(field(dataset, "Aa").asString() + QLatin1Char('|') + field(dataset, "sxetiko").asString());
}

// Orders the loaded rows locally; the statement's own order by stays as it is.
void DocumentDatasets::applyLookupSortOrders() { eidhpar.setIndexFieldNames(QStringLiteral("Tameio")); }

}  // namespace velka::erp
