// Customers (`pelates`), tax offices (`doy`) and the lookup sources of customers.
#include "erp/dataset_fields.h"
#include "erp/erp_datasets.h"

namespace velka::erp {

using namespace fields;

// Declares the customers first and their lookup sources after them. The lookups of pelates
// therefore name columns of sxeseis, poleis, epaggelmata and doy that are added only further down;
// they are passed as text, so a renamed column must be changed in both places.
void ErpDatasets::defineCustomerDatasets() {
    // The imports execute it by customer code; at design time it returns no row.
    pelates.setSql(QStringLiteral("select first 0 * from \"pelates\""));
    pelates.setUpdateTable(QStringLiteral("pelates"));
    // No text in this list states a size, so each gets the 1000 characters of textSize.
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
    // Yields custom1 to custom20, each label ending in its number. At 100 characters each they
    // take 2,000 characters of a row; with the default of 1000 they would take 20,000.
    addNumbered(pelates, "custom", 1, 20, customFieldSize, "Προσαρμοσμένο πεδίο ");
    // The size is the fifth value of an entry, so accountingnumber needs the two empty strings for
    // label and format before its 20.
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
    // A lookup matches the key of this row with Aa in the source: a customer with Eidosp 2 shows
    // the Perigrafh of the sxeseis row whose Aa is 2.
    lookup(pelates, "titloseidoysp", DataType::text, "Eidosp", sxeseis, "Aa", "Perigrafh");
    lookup(pelates, "titlospolh", DataType::text, "Polh", poleis, "Aa", "Onomasia");
    lookup(pelates, "titlosepaggelma", DataType::text, "Epaggelma", epaggelmata, "Aa", "Epaggelmata");
    lookup(pelates, "titlosdoy", DataType::text, "Doy", doy, "Aa", "Titlos");
    // Doy holds the row number Aa of the office, not its code. Despite its name, aadoy returns the
    // office's kvdikos: Doy 5 finds the row with Aa 5 and gives whatever code that row carries.
    lookup(pelates, "aadoy", DataType::integer, "Doy", doy, "Aa", "kvdikos");
    lookup(pelates, "kvdikoslogistikhs", DataType::smallint, "Eidosp", sxeseis, "Aa", "accountingcode");
    // This reads the same column through the same key as kvdikoslogistikhs, so the two agree. The
    // trailing underscore keeps the values taken from sxeseis apart from accountingcode and
    // accountingnumber, which pelates stores for the customer itself.
    lookup(pelates, "accountingcode_", DataType::smallint, "Eidosp", sxeseis, "Aa", "accountingcode");
    lookup(pelates, "accountingnumber_", DataType::text, "Eidosp", sxeseis, "Aa", "accountingnumber");
    // Neither calculated field is a column of pelates, so its value has to come from a calculation
    // and not from the query.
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

    // No order is stated here or for poleis below; applyLookupSortOrders later sorts them by
    // Perigrafh and Onomasia.
    sxeseis.setTableName(QStringLiteral("sxeseis"));
    add(sxeseis, {
                     {"Aa", DataType::integer},
                     {"Perigrafh", DataType::text},
                     {"accountingcode", DataType::smallint},
                     {"accountingnumber", DataType::text},
                     {"modified", DataType::dateTime},
                     {"readonly", DataType::smallint},
                 });
    // Turns the number in readonly into an answer text, which needs a naioxi row with that number
    // as its Aa.
    lookup(sxeseis, "readonly_", DataType::text, "readonly", naioxi, "Aa", "Apanthsh_m");

    poleis.setSql(QStringLiteral("select * from \"poleis\""));
    poleis.setUpdateTable(QStringLiteral("poleis"));
    add(poleis, {
                    {"Aa", DataType::integer},
                    {"Onomasia", DataType::text},
                    {"modified", DataType::dateTime},
                });

    // The table and its text column share one name, apart from the capital, while the key in
    // pelates is the shorter Epaggelma. The lookup titlosepaggelma depends on all three spellings.
    epaggelmata.setSql(QStringLiteral("select * from \"epaggelmata\" order by \"Epaggelmata\""));
    epaggelmata.setUpdateTable(QStringLiteral("epaggelmata"));
    add(epaggelmata, {
                         {"Aa", DataType::integer},
                         {"Epaggelmata", DataType::text},
                         {"modified", DataType::dateTime},
                     });
}

}  // namespace velka::erp
