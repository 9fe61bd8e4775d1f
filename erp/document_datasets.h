// Documents ("pvlhseis"), their lines ("grammes"), document types ("eidhpar") and the lookup
// sources of documents (settlements, transport, purposes, cash registers): their field lists,
// the line completion and line values, the display fields and totals of a document, and the
// operations of the order import, verify and the dry run on documents.
//
// Documents read the customers (a document's parties, the VAT status of its customer) and the
// items (units and VAT rates of its lines), which must outlive this object. The constructor only
// defines field lists and wires events: it opens nothing and sends nothing to the database. The
// hooks raise what their datasets raise (db::DatabaseError for database and dataset-state
// errors, ConvertError for text that is no number).
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/customer_datasets.h"
#include "erp/document_starts.h"
#include "erp/erp_table.h"
#include "erp/imported_table.h"
#include "erp/item_datasets.h"
#include "erp/record_hooks.h"
#include "erp/settings_access.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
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

// The figure of the document type the document number comes from.
struct DocumentNumber {
    QVariant number;  // "Ariumos" of the type: the number the next document takes
    QVariant series;  // "Seira"
};

// What an order's document needs before it is written (DocumentDatasets::startDocument).
struct DocumentStart {
    bool exists = false;               // a document of the type has the reference
    std::optional<QVariant> customer;  // the customer's record; none when no customer has the code
};

class DocumentDatasets {
    // Declared first: the datasets below are made on it.
    db::Connection& connection_;

public:
    // `settings` is the store the line completion reads "fpa_sel" and "monades_sel" from;
    // `answerTexts` is a lookup source of document types and lookup sources. Every argument must
    // outlive this object.
    DocumentDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts, SettingsAccess& settings,
                     CustomerDatasets& customers, ItemDatasets& items);
    DocumentDatasets(const DocumentDatasets&) = delete;
    DocumentDatasets& operator=(const DocumentDatasets&) = delete;

    // The tables the order import writes.
    ErpTable documents() { return ErpTable(pvlhseis); }
    ErpTable documentLines() { return ErpTable(grammes); }

    // Opens the document types when they are closed.
    void openDocumentTypes();

    // The operations below are ErpDatasets' of the same names, which forwards them here; they are
    // described there.
    bool openDocuments(int documentType);
    bool selectDocumentType(int documentType);
    QVariant selectedDocumentType() const;
    bool documentTypeKeepsNumbers() const;
    void lockDocumentType(int documentType);
    DocumentNumber nextDocumentNumber() const;
    void advanceDocumentCounter() { ++lockedCounter_.steps; }
    int documentCounterSteps() const { return lockedCounter_.steps; }
    void rewindDocumentCounter(int steps) { lockedCounter_.steps = steps; }
    void storeDocumentCounter();
    void expectDocuments(int documentType, std::vector<ExpectedDocument> documents) {
        starts_.expect(documentType, std::move(documents));
    }
    DocumentStart startDocument(int documentType, const QString& reference, const QString& customerCode, int lines);
    QSet<QString> documentedOrdersSince(int documentType, const QDateTime& from);
    bool documentExists(int documentType, const QString& reference);
    void deleteDocumentLines(const QVariant& document);
    void clearLoadedLines();
    void reserveLineNumbers(int count) { hooks_.reserveRecordNumbers(grammes, count); }
    void holdDocument();
    void writeHeldDocument(const std::function<void()>& severalStatements);
    void dropHeldDocument() noexcept;
    std::vector<TotalColumn> compareDocumentTotals(int documentType, const QVariant& document);
    static const std::array<QString, 10>& documentTotalColumns();
    enum class TotalsUpdate { whenLinesChanged, always };
    std::optional<DocumentTotals> computeDocumentTotals(TotalsUpdate update);

    // --- A run --------------------------------------------------------------------------------
    // The local sort order of the document types.
    void applyLookupSortOrders();
    // Drops the edits under way of documents and lines (dropPendingEdit).
    void dropPendingEdits(RowsAfterDrop rows) noexcept;
    // Appends documents, lines and document types with the columns the order import needs, and
    // the items' tables that its lines read.
    void addImportedTables(std::vector<ImportedTable>& tables) const;

private:
    // Tests drive the hooks on the datasets themselves (tests/support).
    friend struct ErpDatasetsTestAccess;

    void defineDocumentDatasets(db::Dataset& answerTexts);
    void defineLookupDatasets(db::Dataset& answerTexts);

    // --- Hooks (wired to the datasets' events) -----------------------------------------------
    void computeDocumentFields(db::Dataset& dataset);
    void computeDocumentTypeFields(db::Dataset& dataset);
    void computeCashRegisterFields(db::Dataset& dataset);
    // Before post of `grammes`: completes a line that has no document link. Raises
    // DatabaseError when `fpa` is closed and a rate is missing, and whatever the settings
    // store raises; the line then stays in edit or insert state.
    void completeLineBeforePost(db::Dataset& dataset);
    void computeLineValues(db::Dataset& dataset);
    QString lineMovementText(const db::Field& sender) const;

    RecordHooks& hooks_;
    SettingsAccess& settings_;
    CustomerDatasets& customers_;
    ItemDatasets& items_;

    // Documents, lines, document types.
    db::Dataset pvlhseis{&connection_, QStringLiteral("pvlhseis")};
    db::Dataset grammes{&connection_, QStringLiteral("grammes")};
    db::Dataset eidhpar{&connection_, QStringLiteral("eidhpar")};
    // Their lookup sources.
    db::Dataset diakanonismos{&connection_, QStringLiteral("diakanonismos")};
    db::Dataset tropos{&connection_, QStringLiteral("tropos")};
    db::Dataset skopos{&connection_, QStringLiteral("skopos")};
    db::Dataset tameia{&connection_, QStringLiteral("tameia")};
    db::Dataset tameiam{&connection_, QStringLiteral("tameiam")};

    // The counter of the document type locked in the open transaction, as read with the lock,
    // and the documents numbered from it since.
    struct LockedCounter {
        int documentType = 0;
        QVariant counter;  // "Ariumos"
        QVariant series;   // "Seira"
        int steps = 0;
    };
    LockedCounter lockedCounter_;
    // The answers startDocument takes, asked for many documents at once.
    DocumentStarts starts_{connection_, RecordHooks::generatorName(pvlhseis), RecordHooks::generatorName(grammes)};

    // A line was posted since the document totals were last computed.
    bool linesChangedSinceTotals_ = false;
    // The last line position handed out to a free-text line; grows by 10 for the whole run.
    int lastFreeLinePosition_ = 0;
};

}  // namespace velka::erp
