// Lookup sources of documents and document types, and the in-memory answer texts `naioxi`.
#include "erp/dataset_fields.h"
#include "erp/erp_datasets.h"

namespace velka::erp {

using namespace fields;

// Declares the sources only; no dataset is opened here. The answer texts of naioxi get their
// fields last, although the lookups above already refer to them by name.
void ErpDatasets::defineLookupDatasets() {
    // A negative "order" hides a row: -1 is left out, 0 and null stay. The null test is needed
    // because null > -1 is not true in SQL and would drop rows without an order. The quotes are
    // needed too, since order is a reserved word.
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
    lookup(diakanonismos, "ejoflhuh_", DataType::text, "Ejoflhuh", naioxi, "Aa", "Apanthsh_m");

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
    // A row can point to another row of its own table, so the lookup goes through tameiam, a
    // second dataset on "tameia". With sxetiko 3 it shows the Tameio of the row whose Aa is 3. As
    // tameiam has no "order" filter, the name is found even when that row is hidden from tameia.
    lookup(tameia, "sxetiko_tameio", DataType::text, "sxetiko", tameiam, "Aa", "Tameio");
    lookup(tameia, "ekdosh_", DataType::text, "ekdosh", naioxi, "Aa", "Apanthsh_m");
    calculated(tameia, "set_", DataType::text);

    tameiam.setTableName(QStringLiteral("tameia"));
    add(tameiam, {
                     {"Aa", DataType::integer},
                     {"Tameio", DataType::text},
                     {"sxetiko", DataType::integer},
                 });

    // For a coded value `Aa`, each column holds the answer text of one kind of question.
    add(naioxi, {{"Aa", DataType::integer}});
    // Each pass adds one text column of 1000 characters. Lookups choose a column by its exact
    // name: ejoflhuh_, ekdosh_ and readonly_ all read Apanthsh_m, so renaming it here breaks them.
    for (const char* column :
         {"Apanthsh",    "Apanthsh_di", "Apanthsh_e",  "Apanthsh_ek", "Apanthsh_elu", "Apanthsh_ep", "Apanthsh_ki",
          "Apanthsh_m",  "Apanthsh_p",  "Apanthsh_se", "Apanthsh_t",  "Apanthsh_xr",  "Apanthsh_we", "Apanthsh_rp",
          "Apanthsh_zp", "Apanthsh_ti", "Apanthsh_yf", "Apanthsh_ad", "Apanthsh_bu",  "Apanthsh_dl"})
        add(naioxi, {{column, DataType::text}});
}

// Called by DataModuleCreate after the users and rights are opened. For doy and epaggelmata it
// repeats the order of their SQL; poleis and sxeseis have no order in their definitions.
void ErpDatasets::applyLookupSortOrders() {
    epaggelmata.setIndexFieldNames(QStringLiteral("Epaggelmata"));
    poleis.setIndexFieldNames(QStringLiteral("Onomasia"));
    sxeseis.setIndexFieldNames(QStringLiteral("Perigrafh"));
    eidhpar.setIndexFieldNames(QStringLiteral("Tameio"));
    doy.setIndexFieldNames(QStringLiteral("Titlos"));
}

}  // namespace velka::erp
