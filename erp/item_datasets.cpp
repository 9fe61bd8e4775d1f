// Items (`apouhkh`) with their custom-field titles, groups, categories, units and VAT rates:
// field lists and the wiring of their hooks.
#include "erp/item_datasets.h"

#include "erp/dataset_fields.h"

namespace velka::erp {

using namespace fields;

namespace {

// Groups whose category has a non-empty title, with "category / group" computed by the server.
const char* const itemGroupsSql =
    "select \"omades\".\"Aa\", \"omades\".\"Kathgoria\", \"omades\".\"Omada\",\"omades\".\"color\",\"per_item\",\n"
    "trim((select \"kathgories\".\"Kathgoria\"\n"
    "from \"kathgories\"\n"
    "where \"kathgories\".\"Aa\" = \"omades\".\"Kathgoria\") \n"
    "|| ' / ' ||\n"
    "\"omades\".\"Omada\") as \"kathgoria_ypokathgoria\"\n"
    ",\"modified\"\n"
    ",\"accountingnumber\"\n"
    ",\"accountingcode\",\"order\"\n"
    ",\"scalecat\"\n"
    ",\"buttonwidth\"\n"
    "from \"omades\"\n"
    "where \n"
    "(select \"kathgories\".\"Kathgoria\"\n"
    "from \"kathgories\"\n"
    "where \"kathgories\".\"Aa\" = \"omades\".\"Kathgoria\") <>''";

}  // namespace

ItemDatasets::ItemDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts)
    : connection_(connection) {
    // The field lists come first, because the hooks wired below work on these fields by name.
    defineDatasets(answerTexts);
    for (db::Dataset* ds : {&apouhkh, &apouhkh_pedia, &omades, &kathgories, &monades, &fpa, &fpam})
        hooks.numberNewRows(*ds);
    // The five tables stamped here are the ones whose field lists have a "modified" column;
    // apouhkh_pedia and fpam have none and only get their new rows numbered. A table added to this
    // loop needs that column in its list.
    for (db::Dataset* ds : {&apouhkh, &omades, &kathgories, &monades, &fpa}) hooks.stampBeforePost(*ds);
    // The handler keeps a pointer to this object, so the object must stay at its address while the
    // dataset is in use; the deleted copy operations see to that.
    apouhkh.onCalcFields = [this](db::Dataset& ds) { computeItemFields(ds); };
    // Each name must match a field defined for apouhkh. All of them are floating-point columns;
    // other floating-point ones, such as quantity1, are not part of this list.
    RecordHooks::takeNumberText(apouhkh, {"Lianikh", "Timh_s", "Y", "P", "B", "Embado", "Ogkos", "Baros",
                                          "posostokerdoys", "posokerdoys", "minquantity"});
}

// A lookup takes its source dataset by reference, and the source may get its own fields only
// further down: the items look into omades before omades has any. The source columns are given by
// name, so renaming one means changing the lookups that read it as well.
void ItemDatasets::defineDatasets(db::Dataset& answerTexts) {
    // The product import executes it by item code; at design time it returns no row.
    apouhkh.setSql(QStringLiteral("select first 0 *\nfrom \"apouhkh\""));
    // The rows come from a statement of their own, so the table that posts go to is named
    // separately.
    apouhkh.setUpdateTable(QStringLiteral("apouhkh"));
    // Omada and Monada hold the numbers of a group and a unit, which the lookups below turn into
    // titles. fpaT has no such lookup on the VAT rates.
    add(apouhkh, {
                     {"Aa", DataType::integer, "Κωδικός γραμμής"},
                     {"Kvdikos", DataType::text, "Κωδικός είδους"},
                     {"Perigrafh", DataType::text, "Περιγραφή"},
                     {"fpaT", DataType::floating, "ΦΠΑ", "0.00"},
                     {"Lianikh", DataType::floating, "Καθαρή τιμή"},
                     {"Timh_s", DataType::floating, "Αξία αγοράς"},
                     {"Monada", DataType::smallint, "Μονάδα Μέτρησης"},
                     {"Omada", DataType::integer, "Υποκατηγορία"},
                     {"Hmeromhnia", DataType::date, "Ενημέρωση"},
                     {"Eggrafh", DataType::date, "Εγγραφή"},
                     {"active", DataType::smallint, "Ενεργός"},
                     {"scale", DataType::smallint, "Ζυγαριά"},
                     {"internet", DataType::smallint, "E-shop"},
                     {"modified", DataType::dateTime, "Τροποποίηση"},
                     {"Url", DataType::text},
                     {"Shmeivseis", DataType::memo},
                     {"Fvtografia", DataType::text},
                     {"Kvdikos_s", DataType::text},
                     {"Diauesimothta", DataType::floating},
                     {"Pvlhseis", DataType::floating},
                     {"Esoda", DataType::floating},
                     {"Ejoda", DataType::floating},
                     {"Y", DataType::floating},
                     {"P", DataType::floating},
                     {"B", DataType::floating},
                     {"Embado", DataType::floating},
                     {"Ogkos", DataType::floating},
                     {"Baros", DataType::floating},
                     {"Xrhsths", DataType::smallint},
                     {"posostokerdoys", DataType::floating},
                     {"posokerdoys", DataType::floating},
                     {"minquantity", DataType::floating},
                     {"measureunit1", DataType::smallint},
                     {"measureunit2", DataType::smallint},
                     {"quantity1", DataType::floating},
                     {"quantity2", DataType::floating},
                     {"color", DataType::integer},
                     {"order", DataType::integer},
                 });
    // Adds twenty fields in one call, numbered 1 to 20 after the prefix.
    addNumbered(apouhkh, "custom", 1, 20, customFieldSize);
    // The arguments run: new field, its type, the key field in this dataset, the source, the key
    // column there, and the column to show. An item with Omada 7 shows the Omada title of the
    // omades row whose Aa is 7.
    lookup(apouhkh, "omadaT", DataType::text, "Omada", omades, "Aa", "Omada");
    // This goes through two lookups, since titloskathgoria is itself a lookup field of omades. For
    // an item in group 7, whose Kathgoria is 3, it shows the title of the kathgories row 3.
    lookup(apouhkh, "kathgoriaT", DataType::text, "Omada", omades, "Aa", "titloskathgoria");
    lookup(apouhkh, "kathgoria", DataType::integer, "omada", omades, "Aa", "Kathgoria");
    lookup(apouhkh, "scalecat_", DataType::integer, "Omada", omades, "Aa", "scalecat");
    lookup(apouhkh, "monadaT", DataType::text, "Monada", monades, "Aa", "Monades");
    // The item stores only a number; the text for it comes from the shared answer texts. The item
    // fields below use the same source but another of its columns, Apanthsh_ad.
    lookup(apouhkh, "internet_", DataType::text, "internet", answerTexts, "Aa", "Apanthsh_m");
    // The calculated fields are filled by computeItemFields through onCalcFields. They are not
    // stored columns, so the lists of columns an import needs leave them out, as does
    // ErpTable::editedColumns.
    calculated(apouhkh, "mefpa_", DataType::floating, "Πώληση με ΦΠΑ");
    calculated(apouhkh, "fpa_", DataType::floating);
    calculated(apouhkh, "fpap_", DataType::floating);
    calculated(apouhkh, "mefpa_s", DataType::floating, "Αγορά με ΦΠΑ");
    calculated(apouhkh, "diafora", DataType::floating);
    calculated(apouhkh, "kerdos_", DataType::floating);
    // Shows at most two decimals and no trailing zeros: 25 appears as 25 and 33.333 as 33.33.
    calculated(apouhkh, "posostokerdous_", DataType::floating).displayFormat = QStringLiteral("0.##");
    calculated(apouhkh, "meshtimh", DataType::floating, "ΜΤ.Αγοράς");
    calculated(apouhkh, "synolo_mes", DataType::floating, "Σύνολο");

    apouhkh_pedia.setTableName(QStringLiteral("apouhkh_pedia"));
    add(apouhkh_pedia, {
                           {"Aa", DataType::integer, "Αριθμός πεδίου"},
                           {"Titlos", DataType::text},
                           {"indexkey", DataType::smallint},
                       });
    lookup(apouhkh_pedia, "indexkey_", DataType::text, "indexkey", answerTexts, "Aa", "Apanthsh_ad", "Τύπος");

    // A group whose category row is missing is left out too, because the subquery then gives null
    // and null <> '' is not true. Such a group is also not found by the item lookups above. Group
    // "Tea" in category "Drinks" reads "Drinks / Tea".
    omades.setSql(QString::fromUtf8(itemGroupsSql));
    // The statement also reads kathgories in its subqueries; posts go to omades alone.
    omades.setUpdateTable(QStringLiteral("omades"));
    add(omades, {
                    {"Aa", DataType::integer},
                    {"Kathgoria", DataType::integer},
                });
    // Defined between the two lists, so the category title follows its key in the field order.
    lookup(omades, "titloskathgoria", DataType::text, "Kathgoria", kathgories, "Aa", "Kathgoria", "Κατηγορία");
    add(omades, {
                    {"Omada", DataType::text, "Υποκατηγορία"},
                    {"kathgoria_ypokathgoria", DataType::text},
                    {"order", DataType::integer},
                    {"accountingcode", DataType::text, "", "", 20},
                    {"accountingnumber", DataType::text, "", "", 20},
                    {"modified", DataType::dateTime},
                    {"Color", DataType::integer},
                    {"scalecat", DataType::integer},
                    {"buttonwidth", DataType::integer},
                    {"per_item", DataType::smallint},
                });
    // An expression of the statement, not a column of the table: never posted.
    omades.fieldByName(QStringLiteral("kathgoria_ypokathgoria")).readOnly = true;

    // Unlike the groups, the categories are read without a filter, so those with an empty title
    // are loaded as well.
    kathgories.setSql(QStringLiteral("select * from \"kathgories\""));
    kathgories.setUpdateTable(QStringLiteral("kathgories"));
    add(kathgories, {
                        {"Aa", DataType::integer},
                        {"Kathgoria", DataType::text},
                        {"modified", DataType::dateTime},
                        {"order", DataType::integer},
                        {"Color", DataType::integer},
                    });

    // Aa and Monades are the two values a LineUnit carries, and unitsLookupSource hands this
    // dataset to the document lines, so both columns are needed outside the items too.
    monades.setTableName(QStringLiteral("monades"));
    add(monades, {
                     {"Aa", DataType::integer},
                     {"Monades", DataType::text, "Μονάδα Μέτρησης"},
                     {"quantity", DataType::floating},
                     {"modified", DataType::dateTime},
                 });

    fpa.setSql(QStringLiteral("select * from \"fpa\""));
    fpa.setUpdateTable(QStringLiteral("fpa"));
    add(fpa, {
                 {"Aa", DataType::integer},
                 {"Fpa", DataType::floating, "Ποσοστό ΦΠΑ"},
                 {"Meivmeno", DataType::integer},
             });
    // Meivmeno holds the Aa of another row of the same table. If row 1 has Fpa 24 and Meivmeno 5,
    // and row 5 has Fpa 17, then meivmeno_ of row 1 is 17. The search runs in fpam, so it does not
    // depend on which row is current in fpa.
    lookup(fpa, "meivmeno_", DataType::floating, "Meivmeno", fpam, "Aa", "Fpa", "Δευτερεύον");
    add(fpa, {
                 {"tameio", DataType::integer},
                 {"kvdikosekrovn", DataType::integer},
                 {"kvdikoseisrovn", DataType::integer},
                 {"accountingnumberin", DataType::text, "", "", 20},
                 {"accountingnumberout", DataType::text, "", "", 20},
                 {"modified", DataType::dateTime},
                 {"tax_id", DataType::smallint},
             });

    // A second view of the VAT rates, only the source of `meivmeno_`.
    fpam.setTableName(QStringLiteral("fpa"));
    // The lookup needs only the key and the rate, so the other columns of the table are not listed
    // here.
    add(fpam, {
                  {"Aa", DataType::integer},
                  {"Fpa", DataType::floating, "", "0.##"},
              });
}

}  // namespace velka::erp
