// The ERP datasets that the imports write and the lookup sources they pull in, with the hooks
// that run on their events: record numbers from the generators, the before-post stamp, the
// display fields of customers, items and documents, line completion and line values, and the
// document totals.
//
// ErpDatasets owns the ERP connection (private to erp/) and every dataset; the datasets are its own
// (the answer texts aside, which the start-up loads): the imports, verify, the dry run and the
// installation checks reach them through the named operations and the table handles below. The
// session (ErpSession) holds one and adds start-up, settings and sign-in. The constructor only defines field lists and
// wires events: it opens nothing and sends nothing to the database. The hooks raise what their
// datasets raise (db::DatabaseError for database and dataset-state errors, ConvertError for
// text that is no number); a failing hook stops the operation it runs in.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/coded_values.h"
#include "erp/erp_reads.h"
#include "erp/erp_table.h"
#include "erp/erp_transactions.h"
#include "erp/schema_reads.h"
#include "erp/settings_access.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace velka::erp {

// The stored and the computed figures of one total column of a document.
struct TotalColumn {
    QString column;  // the column of "pvlhseis"
    QVariant stored;
    double computed = 0;
};

// The totals computeDocumentTotals wrote into the document row.
struct DocumentTotals {
    double net = 0;       // "synolofpa_": the lines' values after discount, without VAT
    double withVat = 0;   // "synolo_"
    double quantity = 0;  // "synoloposothtas_": the quantities of lines in counted units
};

// A table the imports read or write, with the stored, writable columns they need in it.
struct ImportedTable {
    struct Column {
        QString name;
        db::DataType type;
    };
    QString name;
    std::vector<Column> columns;
};

// The figure of the document type the document number comes from.
struct DocumentNumber {
    QVariant number;  // "Ariumos" of the type: the number the next document takes
    QVariant series;  // "Seira"
};

class ErpDatasets {
    // Declared first: every dataset below works on it and must be destroyed before it. Only
    // erp/ reaches it (the session's start-up as a friend); the rooms above use the named
    // operations below.
    db::Connection erpDatabase;

public:
    // `settings` is the store the line completion reads "fpa_sel" and "monades_sel" from; it
    // must outlive this object.
    explicit ErpDatasets(SettingsAccess& settings);
    virtual ~ErpDatasets();
    ErpDatasets(const ErpDatasets&) = delete;
    ErpDatasets& operator=(const ErpDatasets&) = delete;

    // The clock of the before-post stamp; tests pin it.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // --- The connection --------------------------------------------------------------------
    // "server/port:path" of the ERP database, as errors and the window name it.
    QString connectString() const { return erpDatabase.params().connectString(); }
    // The user the connection signs in as, and the character set it is made in.
    QString connectionUser() const { return erpDatabase.params().user; }
    QString connectionCharacterSet() const { return erpDatabase.params().charset; }
    // True when the database is reached through a server (not the embedded engine).
    bool throughServer() const { return !erpDatabase.params().server.isEmpty(); }
    bool isConnected() const { return erpDatabase.isConnected(); }
    // Opens the connection with the parameters the start-up set. Raises db::DatabaseError.
    void connect() { erpDatabase.open(); }
    // Asks the server whether the connection is still there and drops it when it is lost.
    void dropConnectionIfLost() { erpDatabase.dropIfLost(); }
    // The reads besides the datasets (items and customers by code, groups, stored documents).
    ErpReads reads() { return ErpReads(erpDatabase); }
    // The transactions and savepoints the imports' writes run in.
    ErpTransactions transactions() { return ErpTransactions(erpDatabase); }
    // The reads of the schema and of the rows the settings name (the installation checks).
    SchemaReads schema() { return SchemaReads(erpDatabase); }

    // --- Tables the imports write (handles on this object's datasets) ----------------------
    ErpTable customers() { return ErpTable(pelates); }
    ErpTable taxOffices() { return ErpTable(doy); }
    ErpTable items() { return ErpTable(apouhkh); }
    ErpTable itemGroups() { return ErpTable(omades); }
    ErpTable documents() { return ErpTable(pvlhseis); }
    ErpTable documentLines() { return ErpTable(grammes); }

    // --- Connector set-up and runs ----------------------------------------------------------
    // Opens the document types and the item fields when they are closed.
    void openImportLookups();
    // Opens the VAT rates when they are closed.
    void openVatRates();
    // The rate ("Fpa", as text) of the VAT rate row `aa`; empty when there is none. Requires:
    // openVatRates().
    std::optional<QString> vatRateText(int aa);
    // Opens the documents and their lines with immediate posts (a line, a document written
    // joins the run's transaction at once) and makes `documentType` the current document
    // type. False when there is no such type. The document types are opened when closed.
    bool openDocuments(int documentType);
    // Reopens the items with immediate posts.
    void openItemsForImport();
    // After a failed or rolled-back run: drops the edits under way of the tables the imports
    // write and, with RowsAfterDrop::readAgain, reads their rows again (a posted row may be
    // gone). A table that fails to do so is closed; the next run opens it again. Raises nothing.
    enum class RowsAfterDrop { kept, readAgain };
    void dropPendingEdits(RowsAfterDrop rows) noexcept;
    // The tables the imports read and write, with the columns they need; for the checks of the
    // installation.
    std::vector<ImportedTable> importedTables() const;

    // --- Documents --------------------------------------------------------------------------
    // Makes `documentType` the current document type; false when there is none.
    bool selectDocumentType(int documentType);
    // The current document type's "Aa".
    QVariant selectedDocumentType() const;
    // Whether the current document type keeps the number an imported document already has
    // ("Eisagvgh").
    bool documentTypeKeepsNumbers() const;
    // Reads the document types again and returns the current one's counter and series.
    DocumentNumber nextDocumentNumber();
    // Advances the current document type's counter by one in the database.
    void advanceDocumentCounter();
    // Locks the row of the document type `documentType` in the open transaction: every writer
    // of documents of that type waits for it until the transaction ends.
    void lockDocumentType(int documentType);
    // Reads the documents of `documentType` whose reference ("Sxetika") is `reference`;
    // true when one is current in documents().
    bool findDocument(int documentType, const QString& reference);
    // The POS order IDs (the reference "^ID" without its "^") of the documents of
    // `documentType` dated `from` or later, or undated: which orders of a range have a
    // document, in one read.
    QSet<QString> documentedOrdersSince(int documentType, const QDateTime& from);
    // Whether the database holds a document of `documentType` with the reference `reference`.
    bool documentExists(int documentType, const QString& reference);
    // Deletes the stored lines of `document` in the database.
    void deleteDocumentLines(const QVariant& document);
    // Empties the lines in memory, so the totals read only the lines appended afterwards.
    void clearLoadedLines();
    // The totals of document `document` (of type `documentType`) as stored, against those
    // computed afresh from its stored lines, for documentTotalColumns() in that order. Edits
    // only in memory and cancels the edit; leaves the document's lines loaded.
    std::vector<TotalColumn> compareDocumentTotals(int documentType, const QVariant& document);
    // The total columns of "pvlhseis" that computeDocumentTotals writes.
    static const std::array<QString, 10>& documentTotalColumns();

    // --- Display names and document totals ------------------------------------------------
    // Display name: trade name, or first name + " " + surname (surname alone without a first
    // name); with NameForm::tradeAndPersonName the trade name followed by " - " and the person name.
    enum class NameForm { tradeName, tradeAndPersonName };
    static QString displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                               NameForm form);

    // Writes the totals of the lines `grammes` holds into the current `pvlhseis` row (left in
    // edit or insert state, not posted) and returns them; empty when nothing was due.
    // Requires: the document current in `pvlhseis`, its type current in `eidhpar`, only its
    // lines in `grammes`. Database errors while visiting the lines leave the document row
    // unchanged. TotalsUpdate::whenLinesChanged computes only when a line was posted since the
    // last time.
    enum class TotalsUpdate { whenLinesChanged, always };
    std::optional<DocumentTotals> computeDocumentTotals(TotalsUpdate update);

private:
    // The local sort orders of the lookup datasets (`eidhpar`, `doy`, `sxeseis`, `poleis`,
    // `epaggelmata`), for the start-up to apply (step 23 of ErpSession).
    void applyLookupSortOrders();

    SettingsAccess& settings_;

    // Answer texts of coded values, in memory only (loaded by the start-up's language files).
    db::Dataset naioxi{nullptr, QStringLiteral("naioxi")};

private:
    // Tests drive the hooks on the datasets themselves (tests/support).
    friend struct ErpDatasetsTestAccess;
    // The session's start-up steps work on the connection itself, apply the lookups' sort
    // orders and load the answer texts.
    friend class ErpSession;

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

    // General-purpose queries without a statement of their own; telosQ serves assignRecordNumber only.
    db::Dataset genquery{&erpDatabase, QStringLiteral("genquery")};
    db::Dataset genquery2{&erpDatabase, QStringLiteral("genquery2")};
    db::Dataset telosQ{&erpDatabase, QStringLiteral("telosQ")};

    // A line was posted since the document totals were last computed.
    bool linesChangedSinceTotals_ = false;
    // The last line position handed out to a free-text line; grows by 10 for the whole run.
    int lastFreeLinePosition_ = 0;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };

    // --- Record hooks (wired to the datasets' events; erp/ alone calls them) -----------------
    // New row: `Aa` := the next value of the generator "gen_<dataset name>_id". Raises
    // DatabaseError when the generator is missing or the database refuses.
    void assignRecordNumber(db::Dataset& dataset);
    // Before post: `modified` := now.
    void stampCustomerBeforePost(db::Dataset& dataset);
    void computeCustomerFields(db::Dataset& dataset);
    void computeItemFields(db::Dataset& dataset);
    void computeDocumentTypeFields(db::Dataset& dataset);
    void computeCashRegisterFields(db::Dataset& dataset);

    // --- Line values ----------------------------------------------------------------------
    // Before post of `grammes`: completes a line that has no document link. Raises
    // DatabaseError when `fpa` is closed and a rate is missing, and whatever the settings
    // store raises; the line then stays in edit or insert state.
    void completeLineBeforePost(db::Dataset& dataset);
    // The VAT rate that applies to `rate` for a customer of VAT status `status`. Moves the
    // current row of `fpa`. Requires: `fpa` open.
    double customerVatRate(double rate, VatStatus status);
    void computeLineValues(db::Dataset& dataset);
    // Text entry of quantity and price fields: cleanTextToFloat; raises ConvertError and
    // leaves the field unchanged when the taken text is no number.
    void setNumberText(db::Field& sender, const QString& text);
    QString lineMovementText(const db::Field& sender) const;

    // --- Document fields --------------------------------------------------------------------
    void computeDocumentFields(db::Dataset& dataset);

    // Field lists and events, by area.
    void defineCustomerDatasets();
    void defineItemDatasets();
    void defineDocumentDatasets();
    void defineLookupDatasets();
    void wireRecordHooks();
};

}  // namespace velka::erp
