// The ERP datasets that the imports write and the lookup sources they pull in, with the hooks
// that run on their events: record numbers from the generators, the before-post stamp, the
// display fields of customers, items and documents, line completion and line values, and the
// document totals.
//
// ErpDatasets owns the ERP connection `EDatabase` and every dataset; the data module derives
// from it and adds start-up, settings and sign-in. The constructor only defines field lists and
// wires events: it opens nothing and sends nothing to the database. The hooks raise what their
// datasets raise (db::DatabaseError for database and dataset-state errors, ConvertError for
// text that is no number); a failing hook stops the operation it runs in.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/settings_access.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace velka::erp {

class ErpDatasets {
public:
    // `settings` is the store the line completion reads "fpa_sel" and "monades_sel" from; it
    // must outlive this object.
    explicit ErpDatasets(SettingsAccess& settings);
    virtual ~ErpDatasets();
    ErpDatasets(const ErpDatasets&) = delete;
    ErpDatasets& operator=(const ErpDatasets&) = delete;

    // Declared first: every dataset below works on it and must be destroyed before it.
    db::Connection EDatabase;

    // Customers and their lookup sources.
    db::Dataset pelates{&EDatabase, QStringLiteral("pelates")};
    db::Dataset doy{&EDatabase, QStringLiteral("doy")};
    db::Dataset sxeseis{&EDatabase, QStringLiteral("sxeseis")};
    db::Dataset poleis{&EDatabase, QStringLiteral("poleis")};
    db::Dataset epaggelmata{&EDatabase, QStringLiteral("epaggelmata")};

    // Items, groups, categories, units, VAT rates.
    db::Dataset apouhkh{&EDatabase, QStringLiteral("apouhkh")};
    db::Dataset apouhkh_pedia{&EDatabase, QStringLiteral("apouhkh_pedia")};
    db::Dataset omades{&EDatabase, QStringLiteral("omades")};
    db::Dataset kathgories{&EDatabase, QStringLiteral("kathgories")};
    db::Dataset monades{&EDatabase, QStringLiteral("monades")};
    db::Dataset fpa{&EDatabase, QStringLiteral("fpa")};
    db::Dataset fpam{&EDatabase, QStringLiteral("fpam")};

    // Documents, lines, document types and their lookup sources.
    db::Dataset pvlhseis{&EDatabase, QStringLiteral("pvlhseis")};
    db::Dataset grammes{&EDatabase, QStringLiteral("grammes")};
    db::Dataset eidhpar{&EDatabase, QStringLiteral("eidhpar")};
    db::Dataset diakanonismos{&EDatabase, QStringLiteral("diakanonismos")};
    db::Dataset tropos{&EDatabase, QStringLiteral("tropos")};
    db::Dataset skopos{&EDatabase, QStringLiteral("skopos")};
    db::Dataset tameia{&EDatabase, QStringLiteral("tameia")};
    db::Dataset tameiam{&EDatabase, QStringLiteral("tameiam")};

    // Answer texts of coded values, in memory only (loaded by the start-up).
    db::Dataset naioxi{nullptr, QStringLiteral("naioxi")};

    // General-purpose queries without a statement of their own; telosQ serves db_inc only.
    db::Dataset genquery{&EDatabase, QStringLiteral("genquery")};
    db::Dataset genquery2{&EDatabase, QStringLiteral("genquery2")};
    db::Dataset telosQ{&EDatabase, QStringLiteral("telosQ")};

    // A line was posted since the document totals were last computed.
    bool prv_grammhedit = false;
    // The last line position handed out to a free-text line; grows by 10 for the whole run.
    int old_order_num = 0;
    // The last document total with VAT that calc_synolo computed, or 0.
    double plhr = 0;

    // The clock of the before-post stamp; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The local sort orders of the lookup datasets (`eidhpar`, `doy`, `sxeseis`, `poleis`,
    // `epaggelmata`), for the start-up to apply.
    void applyLookupSortOrders();

    // --- Record hooks ---------------------------------------------------------------------
    // New row: `Aa` := the next value of the generator "gen_<dataset name>_id". Raises
    // DatabaseError when the generator is missing or the database refuses.
    void db_inc(db::Dataset& DataSet);
    // Before post: `modified` := now.
    void pelatesBeforePost(db::Dataset& DataSet);
    void pelatesCalcFields(db::Dataset& DataSet);
    void apouhkhCalcFields(db::Dataset& DataSet);
    void eidhparCalcFields(db::Dataset& DataSet);
    void tameiaCalcFields(db::Dataset& DataSet);
    // Display name: trade name, or first name + " " + surname (surname alone without a first
    // name); with `all_` the trade name followed by " - " and the person name.
    static QString neaepvnymia(const QString& epv, const QString& ono, const QString& epi, bool all_);

    // --- Line values ----------------------------------------------------------------------
    // Before post of `grammes`: completes a line that has no document link. Raises
    // DatabaseError when `fpa` is closed and a rate is missing, and whatever the settings
    // store raises; the line then stays in edit or insert state.
    void grammesBeforePost(db::Dataset& DataSet);
    // The VAT rate that applies to `arxiko` for a customer of VAT status `foros_`. Moves the
    // current row of `fpa`. Requires: `fpa` open.
    double fpa_pelath(double arxiko, int foros_);
    void grammesCalcFields(db::Dataset& DataSet);
    // Text entry of quantity and price fields: CleanTextToFloat; raises ConvertError and
    // leaves the field unchanged when the taken text is no number.
    void grammesPosothtaSetText(db::Field& Sender, const QString& Text);
    QString grammeskinhseis_GetText(const db::Field& Sender) const;

    // --- Document totals ------------------------------------------------------------------
    // Writes the totals of the lines `grammes` holds into the current `pvlhseis` row (left in
    // edit or insert state, not posted). Returns false when nothing was due. Requires: the
    // document current in `pvlhseis`, its type current in `eidhpar`, only its lines in
    // `grammes`. Database errors while visiting the lines leave the document row unchanged.
    bool calc_synolo(bool forced_update);
    void pvlhseisCalcFields(db::Dataset& DataSet);

protected:
    SettingsAccess& settings_;

private:
    // Field lists and events, by area.
    void defineCustomerDatasets();
    void defineItemDatasets();
    void defineDocumentDatasets();
    void defineLookupDatasets();
    void wireRecordHooks();
};

}  // namespace velka::erp
