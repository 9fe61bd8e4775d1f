// The ERP datasets that the imports write and the lookup sources they pull in, with the hooks
// that run on their events: record numbers from the generators, the before-post stamp, the
// display fields of customers, items and documents, line completion and line values, and the
// document totals.
//
// ErpDatasets owns the ERP connection `erpDatabase` and every dataset; the data module derives
// from it and adds start-up, settings and sign-in. The constructor only defines field lists and
// wires events: it opens nothing and sends nothing to the database. The hooks raise what their
// datasets raise (db::DatabaseError for database and dataset-state errors, ConvertError for
// text that is no number); a failing hook stops the operation it runs in.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/coded_values.h"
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
    db::Connection erpDatabase;

    // Customers and their lookup sources.
    db::Dataset pelates{&erpDatabase, QStringLiteral("pelates")};
    db::Dataset doy{&erpDatabase, QStringLiteral("doy")};
    db::Dataset sxeseis{&erpDatabase, QStringLiteral("sxeseis")};
    db::Dataset poleis{&erpDatabase, QStringLiteral("poleis")};
    db::Dataset epaggelmata{&erpDatabase, QStringLiteral("epaggelmata")};

    // Items, groups, categories, units, VAT rates.
    db::Dataset apouhkh{&erpDatabase, QStringLiteral("apouhkh")};
    db::Dataset apouhkh_pedia{&erpDatabase, QStringLiteral("apouhkh_pedia")};
    db::Dataset omades{&erpDatabase, QStringLiteral("omades")};
    db::Dataset kathgories{&erpDatabase, QStringLiteral("kathgories")};
    db::Dataset monades{&erpDatabase, QStringLiteral("monades")};
    db::Dataset fpa{&erpDatabase, QStringLiteral("fpa")};
    db::Dataset fpam{&erpDatabase, QStringLiteral("fpam")};

    // Documents, lines, document types and their lookup sources.
    db::Dataset pvlhseis{&erpDatabase, QStringLiteral("pvlhseis")};
    db::Dataset grammes{&erpDatabase, QStringLiteral("grammes")};
    db::Dataset eidhpar{&erpDatabase, QStringLiteral("eidhpar")};
    db::Dataset diakanonismos{&erpDatabase, QStringLiteral("diakanonismos")};
    db::Dataset tropos{&erpDatabase, QStringLiteral("tropos")};
    db::Dataset skopos{&erpDatabase, QStringLiteral("skopos")};
    db::Dataset tameia{&erpDatabase, QStringLiteral("tameia")};
    db::Dataset tameiam{&erpDatabase, QStringLiteral("tameiam")};

    // Answer texts of coded values, in memory only (loaded by the start-up).
    db::Dataset naioxi{nullptr, QStringLiteral("naioxi")};

    // General-purpose queries without a statement of their own; telosQ serves assignRecordNumber only.
    db::Dataset genquery{&erpDatabase, QStringLiteral("genquery")};
    db::Dataset genquery2{&erpDatabase, QStringLiteral("genquery2")};
    db::Dataset telosQ{&erpDatabase, QStringLiteral("telosQ")};

    // A line was posted since the document totals were last computed.
    bool linesChangedSinceTotals = false;
    // The last line position handed out to a free-text line; grows by 10 for the whole run.
    int lastFreeLinePosition = 0;
    // The last document total with VAT that computeDocumentTotals computed, or 0.
    double lastDocumentTotal = 0;

    // The clock of the before-post stamp; tests pin it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The local sort orders of the lookup datasets (`eidhpar`, `doy`, `sxeseis`, `poleis`,
    // `epaggelmata`), for the start-up to apply.
    void applyLookupSortOrders();

    // --- Record hooks ---------------------------------------------------------------------
    // New row: `Aa` := the next value of the generator "gen_<dataset name>_id". Raises
    // DatabaseError when the generator is missing or the database refuses.
    void assignRecordNumber(db::Dataset& DataSet);
    // Before post: `modified` := now.
    void stampCustomerBeforePost(db::Dataset& DataSet);
    void computeCustomerFields(db::Dataset& DataSet);
    void computeItemFields(db::Dataset& DataSet);
    void computeDocumentTypeFields(db::Dataset& DataSet);
    void computeCashRegisterFields(db::Dataset& DataSet);
    // Display name: trade name, or first name + " " + surname (surname alone without a first
    // name); with NameForm::tradeAndPersonName the trade name followed by " - " and the person name.
    enum class NameForm { tradeName, tradeAndPersonName };
    static QString displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                               NameForm form);

    // --- Line values ----------------------------------------------------------------------
    // Before post of `grammes`: completes a line that has no document link. Raises
    // DatabaseError when `fpa` is closed and a rate is missing, and whatever the settings
    // store raises; the line then stays in edit or insert state.
    void completeLineBeforePost(db::Dataset& DataSet);
    // The VAT rate that applies to `rate` for a customer of VAT status `status`. Moves the
    // current row of `fpa`. Requires: `fpa` open.
    double customerVatRate(double rate, VatStatus status);
    void computeLineValues(db::Dataset& DataSet);
    // Text entry of quantity and price fields: CleanTextToFloat; raises ConvertError and
    // leaves the field unchanged when the taken text is no number.
    void setNumberText(db::Field& Sender, const QString& Text);
    QString lineMovementText(const db::Field& Sender) const;

    // --- Document totals ------------------------------------------------------------------
    // Writes the totals of the lines `grammes` holds into the current `pvlhseis` row (left in
    // edit or insert state, not posted). Returns false when nothing was due. Requires: the
    // document current in `pvlhseis`, its type current in `eidhpar`, only its lines in
    // `grammes`. Database errors while visiting the lines leave the document row unchanged.
    // TotalsUpdate::whenLinesChanged computes only when a line was posted since the last time.
    enum class TotalsUpdate { whenLinesChanged, always };
    bool computeDocumentTotals(TotalsUpdate update);
    void computeDocumentFields(db::Dataset& DataSet);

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
