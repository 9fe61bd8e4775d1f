// Documents (`pvlhseis`), their lines (`grammes`) and document types (`eidhpar`): field lists
// and the wiring of the documents' hooks.
#include "erp/document_datasets.h"

#include "erp/dataset_fields.h"

namespace velka::erp {

using namespace fields;

namespace {

// One family of lookups of a document over `pelates`, keyed by one column of the document.
struct PartyLookup {
    const char* customer;   // keyed by Kvdikospelath
    const char* recipient;  // keyed by Paradosh
    const char* assignor;   // keyed by assignor
    // The name must exist in the customer rows exactly as written here, since the lookups find it
    // by this text.
    const char* result;     // column or field of pelates
    DataType type;
};

// Each of the 15 rows makes three lookup fields of a document, 45 in all. The names are spelled
// out because they do not follow one pattern: `_thlefwno` has a w where `p_thlefvno` and
// `s_thlefvno` have a v, so a prefix put before a common stem would miss.
const PartyLookup partyLookups[] = {
    {"_kvdikos", "p_kvdikos", "s_kvdikos", "Kvdikos", DataType::text},
    {"_onoma", "p_onoma", "s_onoma", "Onoma", DataType::text},
    {"_epiueto", "p_epiueto", "s_epiueto", "Epiueto", DataType::text},
    {"_epvnymia", "p_epvnymia", "s_epvnymia", "Epvnymia", DataType::text},
    {"_polh", "p_polh", "s_polh", "titlospolh", DataType::text},
    {"_tk", "p_tk", "s_tk", "Tk", DataType::text},
    {"_afm", "p_afm", "s_afm", "Afm", DataType::text},
    {"_doy", "p_doy", "s_doy", "titlosdoy", DataType::text},
    {"_thlefwno", "p_thlefvno", "s_thlefvno", "Thlefvno", DataType::text},
    {"_kinhto", "p_kinhto", "s_kinhto", "Kinhto", DataType::text},
    {"_perioxh", "p_perioxh", "s_perioxh", "Perioxh", DataType::text},
    {"_dieyuynsh", "p_dieyuynsh", "s_dieyuynsh", "Dieyuynsh", DataType::text},
    {"_epaggelma", "p_epaggelma", "s_epaggelma", "titlosepaggelma", DataType::text},
    {"_foros", "p_foros", "s_foros", "foros", DataType::smallint},
    {"_email", "p_email", "s_email", "Email", DataType::text},
};

}  // namespace

// The datasets already exist when the body runs, made on `connection_`, which is declared before
// them. The body lays out the field lists first and wires the events after. The handlers capture
// `this`, so the object must stay where it was made; the deleted copy operations, which also rule
// out an implicit move, keep it there.
DocumentDatasets::DocumentDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts,
                                   SettingsAccess& settings, CustomerDatasets& customers, ItemDatasets& items)
    : connection_(connection), hooks_(hooks), settings_(settings), customers_(customers), items_(items) {
    // This call already names `diakanonismos`, `tropos`, `skopos` and `tameia` as lookup sources,
    // while their own field lists come only with the next call. Defining a lookup therefore must
    // not depend on the fields of its source.
    defineDocumentDatasets(answerTexts);
    defineLookupDatasets(answerTexts);
    // Numbering is wired for each dataset, not for each table: `tameia` and `tameiam` both read
    // the table `tameia`, and both are listed.
    for (db::Dataset* ds : {&pvlhseis, &grammes, &eidhpar, &diakanonismos, &tropos, &skopos, &tameia, &tameiam})
        hooks.numberNewRows(*ds);
    hooks.stampBeforePost(pvlhseis);
    // Runs when a line is posted, before it is stored, so an exception from the completion stops
    // the post and leaves the line in edit or insert state.
    grammes.beforePost = [this](db::Dataset& ds) { completeLineBeforePost(ds); };

    // This and the next three handlers serve the fields defined with `calculated` and
    // `calculatedAll`. A new field of that kind stays empty unless the handler of its dataset sets
    // it.
    eidhpar.onCalcFields = [this](db::Dataset& ds) { computeDocumentTypeFields(ds); };
    tameia.onCalcFields = [this](db::Dataset& ds) { computeCashRegisterFields(ds); };
    grammes.onCalcFields = [this](db::Dataset& ds) { computeLineValues(ds); };
    pvlhseis.onCalcFields = [this](db::Dataset& ds) { computeDocumentFields(ds); };
    RecordHooks::takeNumberText(grammes, {"Posothta", "Timh", "fpa_", "Ekptvsh"});
}

// Builds the three datasets in the same steps: the statement and the table to write to, the stored
// columns through `add`, then the fields derived from other datasets or by handlers. Statements
// are only set here; nothing is opened.
void DocumentDatasets::defineDocumentDatasets(db::Dataset& answerTexts) {
    // One source of customer rows serves all the party lookups below, whichever column of the
    // document supplies the key.
    db::Dataset& customerRows = customers_.lookupSource();
    // The order import executes it by document type and order reference.
    pvlhseis.setSql(QStringLiteral("select first 0 * from \"pvlhseis\""));
    // The statement is free text and is replaced when `startDocument` loads a document, so the
    // table that receives the changes is named separately.
    pvlhseis.setUpdateTable(QStringLiteral("pvlhseis"));
    // Mind the two sums: `synolo_` is the total with VAT and `synolofpa_` the one without. The ten
    // columns that `documentTotalColumns` names must stay in this list, because
    // `compareDocumentTotals` reads each of them from this dataset by name.
    add(pvlhseis, {
                      {"Aa", DataType::integer, "Αριθμός γραμμής"},
                      {"Parastatiko", DataType::integer},
                      {"Seira", DataType::text, "Σειρά"},
                      {"Ariumospar", DataType::integer, "Αρ.Παρ."},
                      {"Hmeromhnia", DataType::dateTime, "Ημερομηνία", "DD/MM/YY HH:MM"},
                      {"Kvdikospelath", DataType::integer},
                      {"Sxetika", DataType::text, "Σχ.Παραστ."},
                      {"Sxolio", DataType::text, "Σχόλιο"},
                      {"synolo_", DataType::floating, "Σύνολο"},
                      {"synolofpa_", DataType::floating, "synolon_"},
                      {"synolonpe_", DataType::floating},
                      {"synolikopososto", DataType::floating},
                      {"loipes_", DataType::floating},
                      {"synoloposothtas_", DataType::floating},
                      {"ogkos_syn", DataType::floating},
                      {"embado_syn", DataType::floating},
                      {"baros_syn", DataType::floating},
                      {"ajia_syn", DataType::floating},
                      {"Paradosh", DataType::integer},
                      {"assignor", DataType::integer},
                      {"modified", DataType::dateTime},
                      {"Plhrvmh", DataType::integer},
                      {"Vra", DataType::time, "Ώρα από"},
                      {"Vrato", DataType::time, "Ώρα εως"},
                      {"Pinakida", DataType::text},
                      {"Tropos", DataType::smallint},
                      {"Skopos", DataType::smallint},
                      {"Apostolh", DataType::text},
                      {"Fortvsh", DataType::text},
                      {"Xrhsths", DataType::smallint},
                      {"Sxetiko", DataType::integer},
                      {"ypografh", DataType::text},
                      {"scheduleid", DataType::integer},
                      {"custom", DataType::text},
                      {"custom1", DataType::text},
                      {"custom2", DataType::text},
                      {"deliverday", DataType::date},
                      {"Payment", DataType::floating, "Μετρητά"},
                      {"Payment2", DataType::floating, "Κάρτα"},
                      {"voucher", DataType::text},
                  });
    // For the row of `_onoma` this makes `_onoma` from Kvdikospelath, `p_onoma` from Paradosh and
    // `s_onoma` from assignor. All three read Onoma, each from the customer whose Aa equals its
    // key, so they differ when the parties of the document differ.
    for (const PartyLookup& l : partyLookups) {
        lookup(pvlhseis, l.customer, l.type, "Kvdikospelath", customerRows, "Aa", l.result);
        lookup(pvlhseis, l.recipient, l.type, "Paradosh", customerRows, "Aa", l.result);
        lookup(pvlhseis, l.assignor, l.type, "assignor", customerRows, "Aa", l.result);
    }
    // From here to `no_loyalties` the fields exist for the customer in Kvdikospelath alone;
    // recipient and assignor have no counterparts.
    lookup(pvlhseis, "_tath", DataType::text, "Kvdikospelath", customerRows, "Aa", "Tu");
    lookup(pvlhseis, "_fax", DataType::text, "Kvdikospelath", customerRows, "Aa", "Fax");
    // Runs from `_custom1`, which reads `custom1` of the customer, to `_custom6`. The leading
    // underscore keeps these apart from the document's own columns `custom1` and `custom2`.
    for (int n = 1; n <= 6; ++n) {
        const QByteArray name = "_custom" + QByteArray::number(n);
        const QByteArray column = "custom" + QByteArray::number(n);
        // The two byte arrays are named variables, so the pointers from constData stay valid
        // throughout the call.
        lookup(pvlhseis, name.constData(), DataType::text, "Kvdikospelath", customerRows, "Aa", column.constData());
    }
    lookup(pvlhseis, "_shmeivseis", DataType::memo, "Kvdikospelath", customerRows, "Aa", "shmeivseis");
    lookup(pvlhseis, "_kentriko", DataType::integer, "Kvdikospelath", customerRows, "Aa", "Kentriko");
    lookup(pvlhseis, "orio_", DataType::floating, "Kvdikospelath", customerRows, "Aa", "Orio");
    lookup(pvlhseis, "no_loyalties", DataType::smallint, "Kvdikospelath", customerRows, "Aa", "no_loyalties");
    // Parastatiko means two things here. In the document it is the integer key of a document type;
    // in `eidhpar` it is the title of the type. The lookup matches the first with Aa and returns
    // the second.
    lookup(pvlhseis, "parastatikoT", DataType::text, "Parastatiko", eidhpar, "Aa", "Parastatiko");
    // Shows the counter as it was loaded into `eidhpar`. Do not number documents from it:
    // `storeDocumentCounter` updates the table directly, past this dataset, and
    // `nextDocumentNumber` works from the value read under the lock.
    lookup(pvlhseis, "counter", DataType::integer, "Parastatiko", eidhpar, "Aa", "Ariumos");
    lookup(pvlhseis, "emfanish_", DataType::integer, "Parastatiko", eidhpar, "Aa", "Emf_timvn");
    // `diakanonismos` leaves out rows whose order is -1 or less, so a document that refers to such
    // a row finds no match for this field and the next.
    lookup(pvlhseis, "plhrvmhT", DataType::text, "Plhrvmh", diakanonismos, "Aa", "Perigrafh");
    lookup(pvlhseis, "ejoflhuh01", DataType::integer, "Plhrvmh", diakanonismos, "Aa", "Ejoflhuh");
    lookup(pvlhseis, "tropos_", DataType::text, "Tropos", tropos, "Aa", "Titlos");
    lookup(pvlhseis, "skopos_", DataType::text, "Skopos", skopos, "Aa", "Titlos");
    calculatedAll(pvlhseis, DataType::text, {"_thlkin", "p_thlkin", "s_thlkin"});
    calculatedAll(pvlhseis, DataType::floating, {"pos1", "pos2", "sum1", "sum2"});
    // Changes are held in memory until they are applied. This is only the initial state:
    // `openDocuments` turns it off for a run and `holdDocument` turns it on again around one
    // document.
    pvlhseis.setCachedUpdates(true);

    // Opens on no rows; the imports fill it with the lines of one document.
    grammes.setSql(QStringLiteral("select first 0 * \nfrom \"grammes\""));
    grammes.setUpdateTable(QStringLiteral("grammes"));
    // Aapar holds the Aa of the document a line belongs to; loading and deleting the lines of a
    // document both select on it. A trailing underscore does not mark a derived field: `fpa_` is a
    // column of the table like its neighbours.
    add(grammes, {
                     {"Aa", DataType::integer, "(Κωδικός γραμμής)"},
                     {"Aapar", DataType::integer, "Παραστατικό (Κωδικός γραμμής)"},
                     {"Eidos", DataType::integer, "Είδος (Κωδικός γραμμής)"},
                     {"KvdikosEidoys", DataType::text, "Κωδικός είδους"},
                     {"PerigrafhEidoys", DataType::text, "Περιγραφή"},
                     {"Posothta", DataType::floating, "Ποσότητα"},
                     {"Monada", DataType::integer, "Μονάδα μέτρησης (Κωδικός γραμμής)"},
                     {"Timh", DataType::floating, "Αξία μονάδας"},
                     {"fpa_", DataType::floating, "ΦΠΑ %"},
                     {"Ekptvsh", DataType::floating, "Έκπτωση %"},
                     {"order", DataType::integer, "Αριθμός σειράς"},
                     {"action", DataType::smallint, "Κίνηση"},
                     {"type", DataType::smallint, "Τύπος"},
                     {"related", DataType::integer, "Σχετική γραμμή"},
                 });
    // The unit is stored as a key in Monada; its text comes from the rows of the items' units,
    // which belong to `items_` and must outlive this dataset.
    lookup(grammes, "monada_", DataType::text, "Monada", items_.unitsLookupSource(), "Aa", "Monades",
           "Μονάδα μέτρησης");
    calculated(grammes, "aa_", DataType::text, "Αριθμός γραμμής");
    calculated(grammes, "mefpa_", DataType::floating, "Αξία με ΦΠΑ");
    calculated(grammes, "monadameekptvsh_", DataType::floating, "Αξία με έκπτωση");
    // Not the counterpart of the document's field of the same name. In a line `synolo_` is the
    // plain total and `synolomefpa_` the one with VAT, while in the document `synolo_` includes
    // VAT.
    calculated(grammes, "synolo_", DataType::floating, "Σύνολο");
    calculated(grammes, "synolomefpa_", DataType::floating, "Σύνολο με ΦΠΑ");
    calculated(grammes, "ajiafpa_", DataType::floating, "Αξία ΦΠΑ");
    calculated(grammes, "ogkos_pos", DataType::floating, "Σύν.όγκος");
    calculated(grammes, "embado_pos", DataType::floating, "Σύν.εμβαδό");
    calculated(grammes, "baros_pos", DataType::floating, "Σύν.βάρος");
    calculated(grammes, "ajia_pos", DataType::floating);
    // Fields of the ERP's own screens; nothing in the connector sets them.
    calculatedAll(grammes, DataType::text, {"Seiriakoi_", "kinhsh_"});
    calculatedAll(grammes, DataType::date, {"hmeromhnia", "enarjh_"});
    // `calculated` returns the field it has made, so the handler is attached at once. The field
    // holds a date and time, but the text shown for it is whatever `lineMovementText` returns.
    calculated(grammes, "kinhseis_", DataType::dateTime).onGetText = [this](const db::Field& f) {
        return lineMovementText(f);
    };
    calculatedAll(grammes, DataType::floating, {"embado_", "ogkos_"});
    calculatedAll(grammes, DataType::text, {"uesh_", "merida_", "kinhseis_used", "meridasx_", "stixossx_"});
    calculatedAll(grammes, DataType::floating, {"baros_", "ajia_"});
    calculated(grammes, "grammhshmeivseis", DataType::text);
    calculatedAll(grammes, DataType::floating, {"posothta_diak", "quantity_diak", "quantity1", "quantity2"});
    calculatedAll(grammes, DataType::integer, {"measureunit1", "measureunit2"});
    calculatedAll(grammes, DataType::text, {"monada_diak", "measureunit_diak"});
    // Makes `custom1` to `custom20`. The temporary byte array lives until the end of the full
    // expression, so its pointer is good for the whole call.
    for (int n = 1; n <= 20; ++n) calculated(grammes, ("custom" + QByteArray::number(n)).constData(), DataType::text);
    // Keep this setting the same for lines and documents: `openDocuments`, `holdDocument` and
    // `writeHeldDocument` switch both datasets together, so that a document and its lines are held
    // or written as one.
    grammes.setCachedUpdates(true);

    // No row is filtered out, so a document can find its type and `selectDocumentType` can locate
    // it whatever cash register the type belongs to.
    eidhpar.setSql(QStringLiteral("select * from \"eidhpar\" order by \"Tameio\",\"Parastatiko\""));
    eidhpar.setUpdateTable(QStringLiteral("eidhpar"));
    // Ariumos and Seira supply the number and series of the next document, and `lockDocumentType`
    // reads them afresh from the table. Paradosh is a code answered from `answerTexts` here,
    // whereas in `pvlhseis` the same name is the key of a customer.
    add(eidhpar, {
                     {"Aa", DataType::integer, "Κωδικός γραμμής"},
                     {"Parastatiko", DataType::text, "Τίτλος"},
                     {"Seira", DataType::text, "Σειρά παραστατικού"},
                     {"Ariumos", DataType::integer, "Αριθμός"},
                     {"Eisagvgh", DataType::integer},
                     {"Emf_timvn", DataType::integer},
                     {"Paradosh", DataType::smallint},
                     {"related_products", DataType::smallint},
                     {"emptyexpirationtext", DataType::text, "Όταν λήξη < 2001"},
                     {"Koino", DataType::integer},
                     {"parallhlo", DataType::integer},
                     {"Tameio", DataType::integer},
                     {"Xrevstiko", DataType::integer},
                     {"Ektypwsh", DataType::smallint},
                     {"Kvdikosparastatikou", DataType::text},
                     {"recipienttitles", DataType::text},
                     {"Mefpa", DataType::smallint},
                     {"Antigrafa", DataType::smallint},
                     {"doccopytitles", DataType::text},
                     {"Ektypvths", DataType::text},
                     {"Arxeio", DataType::text},
                     {"troposplhrvmhs", DataType::integer},
                     {"shmansh", DataType::smallint},
                     {"tax_id", DataType::smallint},
                     {"foros", DataType::smallint},
                     {"seiriakoi", DataType::smallint},
                     {"lhjeis", DataType::smallint},
                     {"specialfieldstitles", DataType::text},
                     {"accountingcode", DataType::text},
                     {"accountingnumber", DataType::text},
                     {"sygkentrvtikes", DataType::smallint},
                     {"timokatalogos", DataType::text},
                     {"customsql", DataType::blob, "Εκτέλεση SQL"},
                     {"order", DataType::integer},
                     {"einvoicing", DataType::smallint},
                 });
    // A statement can be long; the list shows its beginning.
    eidhpar.fieldByName(QStringLiteral("customsql")).onGetText = [](const db::Field& f) {
        return f.asString().left(50);
    };
    // Cash registers with an order of -1 or less are not loaded into `tameia`, so a type that
    // belongs to one finds no match here.
    lookup(eidhpar, "tameioT", DataType::text, "Tameio", tameia, "Aa", "Tameio");
    lookup(eidhpar, "troposplhrvmhs_", DataType::text, "troposplhrvmhs", diakanonismos, "Aa", "Perigrafh");
    // These columns hold numeric codes. The wording for a code stands in the row of `answerTexts`
    // whose Aa equals it, and each column of that row is a separate set of wordings. With Eisagvgh
    // at 1, `eisagvgh_` shows Apanthsh_m of the row with Aa 1; with Xrevstiko at 1, `xrevstiko_`
    // shows Apanthsh_xr of the same row.
    const struct {
        const char* name;
        const char* key;
        const char* answer;
    } answers[] = {
        {"xrevstiko_", "Xrevstiko", "Apanthsh_xr"},
        {"eisagvgh_", "Eisagvgh", "Apanthsh_m"},
        {"emf_timvn_", "Emf_timvn", "Apanthsh_ep"},
        {"mefpa_", "Mefpa", "Apanthsh_m"},
        {"paradosh_", "Paradosh", "Apanthsh_p"},
        {"ektypwsh_", "Ektypwsh", "Apanthsh_ek"},
        {"shmansh_", "shmansh", "Apanthsh_m"},
        {"seiriakoi_", "seiriakoi", "Apanthsh_m"},
        {"related_products_", "related_products", "Apanthsh_rp"},
        {"foros_", "foros", "Apanthsh_e"},
        {"sygkentrvtikes_", "sygkentrvtikes", "Apanthsh_t"},
        {"einvoicing_", "einvoicing", "Apanthsh_m"},
    };
    for (const auto& a : answers) lookup(eidhpar, a.name, DataType::text, a.key, answerTexts, "Aa", a.answer);
    calculatedAll(eidhpar, DataType::text, {"parastatiko_tameio", "lhjeis_"});
}

}  // namespace velka::erp
