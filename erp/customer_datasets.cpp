// Customers (`pelates`), tax offices (`doy`) and the lookup sources of customers: field lists,
// hooks, sort orders and the customers' part of a run.
#include "erp/customer_datasets.h"

#include "erp/current_row.h"
#include "erp/dataset_fields.h"
#include "util/text.h"

namespace velka::erp {

using namespace fields;

// Field lists are set up before the events are attached. Nothing is opened, so `answerTexts` may
// still be closed at this point.
CustomerDatasets::CustomerDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts)
    : connection_(connection) {
    defineDatasets(answerTexts);
    // All five datasets get the same two hooks, the lookup sources included, so a dataset added to
    // this class belongs in this list if its rows are to be numbered and stamped.
    for (db::Dataset* ds : {&pelates, &doy, &sxeseis, &poleis, &epaggelmata}) {
        hooks.numberNewRows(*ds);
        hooks.stampBeforePost(*ds);
    }
    // The handler keeps a pointer to this object, which stays valid because the class can be
    // neither copied nor moved.
    pelates.onCalcFields = [this](db::Dataset& ds) { computeCustomerFields(ds); };
}

// Names of columns and fields are plain strings that must match the tables letter for letter:
// customers have "Kvdikos", tax offices "kvdikos". A misspelling here still compiles and shows up
// only at run time.
void CustomerDatasets::defineDatasets(db::Dataset& answerTexts) {
    // The imports execute it by customer code; at design time it returns no row.
    pelates.setSql(QStringLiteral("select first 0 * from \"pelates\""));
    pelates.setUpdateTable(QStringLiteral("pelates"));
    // Each entry gives name and type, then optionally a label and a display format, as
    // "Hmeromhnia" does. "Eidosp" and "Doy" are also the keys of lookups defined further down, so
    // renaming either means changing those too.
    add(pelates, {
                     {"Aa", DataType::integer, "Κωδικός γραμμής"},
                     {"Kvdikos", DataType::text, "Κωδικός"},
                     {"Onoma", DataType::text, "Όνομα"},
                     {"Epiueto", DataType::text, "Επίθετο"},
                     {"Epvnymia", DataType::text, "Επωνυμία"},
                     {"Dieyuynsh", DataType::text, "Διεύθυνση"},
                     {"Perioxh", DataType::text, "Περιοχή"},
                     {"Tk", DataType::text, "Τ.Κ."},
                     {"Tu", DataType::text, "Τ.Θ."},
                     {"Thlefvno", DataType::text, "Τηλέφωνο"},
                     {"Kinhto", DataType::text, "Κινητό"},
                     {"Afm", DataType::text, "ΑΦΜ"},
                     {"Doy", DataType::integer, "ΔΟΥ"},
                     {"Hmeromhnia", DataType::date, "Εγγραφή", "dd/mm/yyyy"},
                     {"Eidosp", DataType::smallint, "Σχέση"},
                     {"Ypoloipo", DataType::floating, "Υπόλοιπο"},
                     {"foros", DataType::smallint, "Υποχρέωση ΦΠΑ"},
                     {"taxob", DataType::integer, "Υποχρέωση ΜΥΦ"},
                     {"active", DataType::smallint, "Ενεργός"},
                     {"no_loyalties", DataType::smallint, "Εξαίρεση επιβράβευσης"},
                     {"modified", DataType::dateTime, "Τροποποίηση"},
                     {"latitude", DataType::floating},
                     {"longitude", DataType::floating},
                     {"Fax", DataType::text},
                     {"Email", DataType::text},
                     {"Url", DataType::text},
                 });
    addNumbered(pelates, "custom", 1, 20, customFieldSize, "Προσαρμοσμένο πεδίο ");
    // "Polh" and "Epaggelma" are lookup keys as well. In "accountingnumber" the two empty strings
    // hold the places of label and format so that the size, 20, can follow.
    add(pelates, {
                     {"Polh", DataType::integer},
                     {"Kentriko", DataType::integer},
                     {"Epaggelma", DataType::integer},
                     {"Xrhsths", DataType::smallint},
                     {"Shmeivseis", DataType::memo},
                     {"Ekptvseis", DataType::smallint},
                     {"accountingnumber", DataType::text, "", "", 20},
                     {"accountingcode", DataType::integer},
                     {"Orio", DataType::floating},
                     {"agores", DataType::floating},
                     {"pvlhseis", DataType::floating},
                     {"troposplhrvmhs", DataType::integer},
                 });
    // The arguments run: new field, its type, key in the customer row, source dataset, key in the
    // source, column to show. A customer with "Eidosp" 2 thus shows the "Perigrafh" of the
    // `sxeseis` row whose "Aa" is 2. The sources get their own field lists only later in this
    // function.
    lookup(pelates, "titloseidoysp", DataType::text, "Eidosp", sxeseis, "Aa", "Perigrafh");
    lookup(pelates, "titlospolh", DataType::text, "Polh", poleis, "Aa", "Onomasia");
    lookup(pelates, "titlosepaggelma", DataType::text, "Epaggelma", epaggelmata, "Aa", "Epaggelmata");
    lookup(pelates, "titlosdoy", DataType::text, "Doy", doy, "Aa", "Titlos");
    // Despite its name this yields the office's "kvdikos", not its "Aa"; "Aa" is only what the row
    // is matched by.
    lookup(pelates, "aadoy", DataType::integer, "Doy", doy, "Aa", "kvdikos");
    // This field and "accountingcode_" read the same column through the same key, so a change to
    // one source or key has to be made in both.
    lookup(pelates, "kvdikoslogistikhs", DataType::smallint, "Eidosp", sxeseis, "Aa", "accountingcode");
    lookup(pelates, "accountingcode_", DataType::smallint, "Eidosp", sxeseis, "Aa", "accountingcode");
    lookup(pelates, "accountingnumber_", DataType::text, "Eidosp", sxeseis, "Aa", "accountingnumber");
    // Calculated fields have no column in the table; this one is filled by computeCustomerFields
    // through onCalcFields.
    calculated(pelates, "epvnymia_nea", DataType::text);
    calculated(pelates, "kentriko_", DataType::text, "Τύπος");

    // The customer import looks offices up by their exact title among these rows.
    doy.setSql(QStringLiteral("select * from \"doy\" order by \"Titlos\""));
    doy.setUpdateTable(QStringLiteral("doy"));
    add(doy, {
                 {"Aa", DataType::integer},
                 {"kvdikos", DataType::integer, "Κωδικός ΔΟΥ"},
                 {"Titlos", DataType::text, "Τίτλος ΔΟΥ"},
                 {"modified", DataType::dateTime},
             });

    // Bound by table name, unlike the other four, which have a statement and an update table. No
    // order is given here; applyLookupSortOrders sets one.
    sxeseis.setTableName(QStringLiteral("sxeseis"));
    add(sxeseis, {
                     {"Aa", DataType::integer},
                     {"Perigrafh", DataType::text},
                     {"accountingcode", DataType::smallint},
                     {"accountingnumber", DataType::text},
                     {"modified", DataType::dateTime},
                     {"readonly", DataType::smallint},
                 });
    // The one lookup whose source lies outside this class, which is why `answerTexts` has to
    // outlive it.
    lookup(sxeseis, "readonly_", DataType::text, "readonly", answerTexts, "Aa", "Apanthsh_m");

    // Selected without an order, so the sort by "Onomasia" comes from applyLookupSortOrders alone.
    poleis.setSql(QStringLiteral("select * from \"poleis\""));
    poleis.setUpdateTable(QStringLiteral("poleis"));
    add(poleis, {
                    {"Aa", DataType::integer},
                    {"Onomasia", DataType::text},
                    {"modified", DataType::dateTime},
                });

    epaggelmata.setSql(QStringLiteral("select * from \"epaggelmata\" order by \"Epaggelmata\""));
    epaggelmata.setUpdateTable(QStringLiteral("epaggelmata"));
    add(epaggelmata, {
                         {"Aa", DataType::integer},
                         {"Epaggelmata", DataType::text},
                         {"modified", DataType::dateTime},
                     });
}

// A closed or empty dataset gives an invalid value, which toInt turns into 0, the same number as
// the standard rate. Other stored numbers come back unchanged; vatStatusOf is what maps unknown
// ones to the standard rate.
int CustomerDatasets::currentVatStatus() const { return currentValue(pelates, "foros").toInt(); }

QString CustomerDatasets::displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                                      NameForm form) {
    // The person's name is built first because it is needed both alone and after the trade name.
    // Without a first name the space is left out as well, so a surname alone does not start with a
    // blank.
    const QString person = isBlank(firstName) ? surname : firstName + QLatin1Char(' ') + surname;
    // With a blank trade name `form` no longer matters. Otherwise "Shop", "First" and "Last" give
    // "Shop - First Last" with tradeAndPersonName and just "Shop" with tradeName.
    if (isBlank(tradeName)) return person;
    if (form == NameForm::tradeAndPersonName) return tradeName + QStringLiteral(" - ") + person;
    return tradeName;
}

// Works on the dataset the event passes in and writes only the calculated field, so the stored
// name columns keep their values.
void CustomerDatasets::computeCustomerFields(db::Dataset& dataset) {
    field(dataset, "epvnymia_nea")
        .setValue(displayName(field(dataset, "Epvnymia").asString(), field(dataset, "Onoma").asString(),
                              field(dataset, "Epiueto").asString(), NameForm::tradeName));
}

// Kept apart from the constructor, so whoever uses the lookups must call it to get these orders.
// Customers are left out. For `doy` and `epaggelmata` the field is the one their statements
// already order by, and the two should stay alike.
void CustomerDatasets::applyLookupSortOrders() {
    epaggelmata.setIndexFieldNames(QStringLiteral("Epaggelmata"));
    poleis.setIndexFieldNames(QStringLiteral("Onomasia"));
    sxeseis.setIndexFieldNames(QStringLiteral("Perigrafh"));
    doy.setIndexFieldNames(QStringLiteral("Titlos"));
}

// Being noexcept, an exception that escaped from here would end the program. Edits in relations,
// cities and professions are left as they are.
void CustomerDatasets::dropPendingEdits(RowsAfterDrop rows) noexcept {
    for (db::Dataset* dataset : {&pelates, &doy}) dropPendingEdit(*dataset, rows);
}

// Adds to the end and keeps what other callers have put in `tables`. The pair is the same as in
// dropPendingEdits: a further table written by the import has to be named in both.
void CustomerDatasets::addImportedTables(std::vector<ImportedTable>& tables) const {
    for (const db::Dataset* dataset : {&pelates, &doy}) tables.push_back(importedTableOf(*dataset));
}

}  // namespace velka::erp
