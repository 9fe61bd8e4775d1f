// The ERP connection and the datasets of the ERP tables the imports write and read, by domain:
// customers (CustomerDatasets), items (ItemDatasets) and documents (DocumentDatasets), with the
// hooks they share (RecordHooks: record numbers, the before-post stamp) and the answer texts of
// coded values that the lookups of every domain show.
//
// ErpDatasets owns the ERP connection (private to erp/) and the three domains; the imports,
// verify, the dry run and the installation checks reach them through the named operations and
// the table handles below, which forward to the domain that does the work. The session
// (ErpSession) holds one and adds start-up, settings and sign-in. The constructor only defines
// field lists and wires events: it opens nothing and sends nothing to the database. The hooks
// raise what their datasets raise (db::DatabaseError for database and dataset-state errors,
// ConvertError for text that is no number); a failing hook stops the operation it runs in.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/customer_datasets.h"
#include "erp/document_datasets.h"
#include "erp/erp_reads.h"
#include "erp/erp_table.h"
#include "erp/erp_transactions.h"
#include "erp/imported_table.h"
#include "erp/item_datasets.h"
#include "erp/record_hooks.h"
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
    void setClock(std::function<QDateTime()> clock) { recordHooks_.setClock(std::move(clock)); }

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

    // --- Tables the imports write (handles on the domains' datasets) ------------------------
    ErpTable customers() { return customerDatasets_.customers(); }
    ErpTable taxOffices() { return customerDatasets_.taxOffices(); }
    ErpTable items() { return itemDatasets_.items(); }
    ErpTable itemGroups() { return itemDatasets_.itemGroups(); }
    ErpTable documents() { return documentDatasets_.documents(); }
    ErpTable documentLines() { return documentDatasets_.documentLines(); }

    // --- Connector set-up and runs ----------------------------------------------------------
    // Opens the document types and the item fields when they are closed.
    void openImportLookups() {
        documentDatasets_.openDocumentTypes();
        itemDatasets_.openItemFields();
    }
    // Opens the VAT rates when they are closed.
    void openVatRates() { itemDatasets_.openVatRates(); }
    // The rate ("Fpa", as text) of the VAT rate row `number`; empty when there is none.
    // Requires: openVatRates().
    std::optional<QString> vatRateText(int number) { return itemDatasets_.vatRateText(number); }
    // Opens the documents and their lines with immediate posts (a line, a document written
    // joins the run's transaction at once) and makes `documentType` the current document
    // type. False when there is no such type. The document types are opened when closed.
    bool openDocuments(int documentType) { return documentDatasets_.openDocuments(documentType); }
    // Reopens the items with immediate posts.
    void openItemsForImport() { itemDatasets_.openItemsForImport(); }
    // After a failed or rolled-back run: drops the edits under way of the tables the imports
    // write and, with RowsAfterDrop::readAgain, reads their rows again (a posted row may be
    // gone). A table that fails to do so is closed; the next run opens it again. Raises nothing.
    using RowsAfterDrop = erp::RowsAfterDrop;
    void dropPendingEdits(RowsAfterDrop rows) noexcept;
    // The tables the imports read and write, with the columns they need; for the checks of the
    // installation.
    std::vector<ImportedTable> importedTables() const;

    // --- Documents --------------------------------------------------------------------------
    // Makes `documentType` the current document type; false when there is none.
    bool selectDocumentType(int documentType) { return documentDatasets_.selectDocumentType(documentType); }
    // The current document type's "Aa".
    QVariant selectedDocumentType() const { return documentDatasets_.selectedDocumentType(); }
    // Whether the current document type keeps the number an imported document already has
    // ("Eisagvgh").
    bool documentTypeKeepsNumbers() const { return documentDatasets_.documentTypeKeepsNumbers(); }
    // Locks the row of the document type `documentType` in the open transaction and reads its
    // counter and series: every writer of documents of that type waits for it until the
    // transaction ends, and the documents numbered meanwhile take the numbers from the counter
    // on, one after another, which storeDocumentCounter() writes in one step.
    void lockDocumentType(int documentType) { documentDatasets_.lockDocumentType(documentType); }
    // The counter and series of the locked type as the next document takes them: the counter as
    // locked plus the documents counted since. Requires: lockDocumentType() in this transaction.
    DocumentNumber nextDocumentNumber() const { return documentDatasets_.nextDocumentNumber(); }
    // Counts one document written under the lock: the counter advances by one for it.
    void advanceDocumentCounter() { documentDatasets_.advanceDocumentCounter(); }
    // The documents counted since the lock, and the way back to an earlier count (an order undone
    // to its savepoint gives its step back).
    int documentCounterSteps() const { return documentDatasets_.documentCounterSteps(); }
    void rewindDocumentCounter(int steps) { documentDatasets_.rewindDocumentCounter(steps); }
    // Advances the locked type's counter in the database by the documents counted, in one
    // statement of the open transaction; the count starts again from there.
    void storeDocumentCounter() { documentDatasets_.storeDocumentCounter(); }
    // The documents of `documentType` the order import is about to write, in order: startDocument
    // then asks for them together (see DocumentStarts).
    void expectDocuments(int documentType, std::vector<ExpectedDocument> documents) {
        documentDatasets_.expectDocuments(documentType, std::move(documents));
    }
    // What an order's document needs before it is written, asked in one statement: whether a
    // document of `documentType` with the reference `reference` exists (it is then read and
    // current in documents(); otherwise documents() holds no row), and the record of the
    // customer `customerCode`. A new document and its `lines` lines get their record numbers
    // from the same statement; an existing one takes none (reserveLineNumbers, when rewritten).
    DocumentStart startDocument(int documentType, const QString& reference, const QString& customerCode, int lines) {
        return documentDatasets_.startDocument(documentType, reference, customerCode, lines);
    }
    // The POS order IDs (the reference "^ID" without its "^") of the documents of
    // `documentType` dated `from` or later, or undated: which orders of a range have a
    // document, in one read.
    QSet<QString> documentedOrdersSince(int documentType, const QDateTime& from) {
        return documentDatasets_.documentedOrdersSince(documentType, from);
    }
    // Whether the database holds a document of `documentType` with the reference `reference`.
    bool documentExists(int documentType, const QString& reference) {
        return documentDatasets_.documentExists(documentType, reference);
    }
    // Deletes the stored lines of `document` in the database.
    void deleteDocumentLines(const QVariant& document) { documentDatasets_.deleteDocumentLines(document); }
    // Empties the lines in memory, so the totals read only the lines appended afterwards.
    void clearLoadedLines() { documentDatasets_.clearLoadedLines(); }
    // The next `count` lines take their record numbers from one step of their generator.
    void reserveLineNumbers(int count) { documentDatasets_.reserveLineNumbers(count); }
    // Finds the row of `table` (customers, items) with the code, as its findByCode does; when
    // there is none (a row new to the ERP, the likely case), the record number the new row will
    // take comes from the same statement: a new row costs one statement before its insert.
    bool findByCodeOrNumberNew(ErpTable table, const QString& code) {
        return table.findByCodeOrNumberNew(code, recordHooks_);
    }
    // Posts of the document and its lines from now on are kept in memory (their hooks run as
    // they are posted) until writeHeldDocument() sends them to the database: the header once,
    // with its totals, then the lines; a new document with its lines in one statement where they
    // fit in one. `severalStatements`, when set, runs first if more than one statement will be
    // sent. A write that fails, and dropHeldDocument() (for an order undone), drop what is held;
    // either way the datasets write at once again.
    void holdDocument() { documentDatasets_.holdDocument(); }
    void writeHeldDocument(const std::function<void()>& severalStatements = {}) {
        documentDatasets_.writeHeldDocument(severalStatements);
    }
    void dropHeldDocument() noexcept { documentDatasets_.dropHeldDocument(); }
    // The totals of document `document` (of type `documentType`) as stored, against those
    // computed afresh from its stored lines, for documentTotalColumns() in that order. Edits
    // only in memory and cancels the edit; leaves the document's lines loaded.
    std::vector<TotalColumn> compareDocumentTotals(int documentType, const QVariant& document) {
        return documentDatasets_.compareDocumentTotals(documentType, document);
    }
    // The total columns of "pvlhseis" that computeDocumentTotals writes.
    static const std::array<QString, 10>& documentTotalColumns() { return DocumentDatasets::documentTotalColumns(); }

    // --- Display names and document totals ------------------------------------------------
    // Display name: trade name, or first name + " " + surname (surname alone without a first
    // name); with NameForm::tradeAndPersonName the trade name followed by " - " and the person name.
    using NameForm = CustomerDatasets::NameForm;
    static QString displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                               NameForm form) {
        return CustomerDatasets::displayName(tradeName, firstName, surname, form);
    }

    // Writes the totals of the lines `grammes` holds into the current `pvlhseis` row (left in
    // edit or insert state, not posted) and returns them; empty when nothing was due.
    // Requires: the document current in `pvlhseis`, its type current in `eidhpar`, only its
    // lines in `grammes`. Database errors while visiting the lines leave the document row
    // unchanged. TotalsUpdate::whenLinesChanged computes only when a line was posted since the
    // last time.
    using TotalsUpdate = DocumentDatasets::TotalsUpdate;
    std::optional<DocumentTotals> computeDocumentTotals(TotalsUpdate update) {
        return documentDatasets_.computeDocumentTotals(update);
    }

private:
    // Tests drive the hooks on the datasets themselves (tests/support).
    friend struct ErpDatasetsTestAccess;
    // The session's start-up steps work on the connection itself, apply the lookups' sort
    // orders and load the answer texts.
    friend class ErpSession;

    // The local sort orders of the lookup datasets (`eidhpar`, `doy`, `sxeseis`, `poleis`,
    // `epaggelmata`), for the start-up to apply (step 23 of ErpSession).
    void applyLookupSortOrders() {
        customerDatasets_.applyLookupSortOrders();
        documentDatasets_.applyLookupSortOrders();
    }

    // Answer texts of coded values, in memory only (loaded by the start-up's language files);
    // a lookup source of every domain.
    db::Dataset naioxi{nullptr, QStringLiteral("naioxi")};
    // Record numbers and the before-post stamp, wired by every domain.
    RecordHooks recordHooks_{erpDatabase};

    // The domains, each owning its datasets; documents read customers and items.
    CustomerDatasets customerDatasets_{erpDatabase, recordHooks_, naioxi};
    ItemDatasets itemDatasets_{erpDatabase, recordHooks_, naioxi};
    DocumentDatasets documentDatasets_;
};

}  // namespace velka::erp
