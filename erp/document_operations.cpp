// What the order import, verify, the dry run and the installation checks do with documents:
// opening them for a run, finding and numbering documents, comparing stored totals with computed
// ones, dropping edits after a failure, listing the tables the order import needs.
#include "erp/current_row.h"
#include "erp/document_datasets.h"

namespace velka::erp {

// Carries documents through a run: opening the datasets, choosing and locking a document type,
// finding or preparing a document, and writing it together with its lines. `lockDocumentType` must
// come before the numbering calls, which work from the counter it stores and the steps taken
// since. Between `holdDocument` and `writeHeldDocument` the changes stay in memory, and a failed
// write drops them. Other methods read for checks only, such as the comparison of stored with
// recomputed totals.
void DocumentDatasets::openDocumentTypes() {
    if (!eidhpar.isActive()) eidhpar.open();
}

// Returns false when no document type has the key; the datasets are open even then. Closing them
// first discards rows left from earlier use.
bool DocumentDatasets::openDocuments(int documentType) {
    if (!eidhpar.isActive()) eidhpar.open();
    grammes.close();
    pvlhseis.close();
    // The constructor left both datasets holding their changes. From here on a post goes straight
    // to the database until `holdDocument` is called.
    pvlhseis.setCachedUpdates(false);
    grammes.setCachedUpdates(false);
    grammes.open();
    pvlhseis.open();
    return selectDocumentType(documentType);
}

void DocumentDatasets::dropPendingEdits(RowsAfterDrop rows) noexcept {
    for (db::Dataset* dataset : {&pvlhseis, &grammes}) dropPendingEdit(*dataset, rows);
}

void DocumentDatasets::addImportedTables(std::vector<ImportedTable>& tables) const {
    for (const db::Dataset* dataset : {&pvlhseis, &grammes, &eidhpar}) tables.push_back(importedTableOf(*dataset));
    items_.addLineSourceTables(tables);
}

// Moves the current row of `eidhpar` and leaves it there. `selectedDocumentType` and
// `documentTypeKeepsNumbers` read that row, so call this first and check its result.
bool DocumentDatasets::selectDocumentType(int documentType) {
    return eidhpar.locate(QStringLiteral("Aa"), documentType);
}

QVariant DocumentDatasets::selectedDocumentType() const { return eidhpar.fieldByName("Aa").value(); }

bool DocumentDatasets::documentTypeKeepsNumbers() const { return eidhpar.fieldByName("Eisagvgh").asInteger() != 0; }

void DocumentDatasets::lockDocumentType(int documentType) {
    // The lock on the row lasts until the transaction ends, so no other transaction can change the
    // counter while documents are numbered from it.
    std::unique_ptr<db::Cursor> row = connection_.openCursor(
        QStringLiteral("select \"Ariumos\", \"Seira\" from \"eidhpar\" where \"Aa\" = ? with lock"), {documentType});
    // Reset before the fetch, so that a type without a row gives a null number and series and not
    // those of the type locked before.
    lockedCounter_ = LockedCounter{documentType, {}, {}, 0};
    // Answers collected before the lock was taken must not decide what `startDocument` does under
    // it.
    starts_.forgetAnswers();
    if (row->fetch()) {
        lockedCounter_.counter = row->value(0);
        lockedCounter_.series = row->value(1);
    }
}

DocumentNumber DocumentDatasets::nextDocumentNumber() const {
    const QVariant& counter = lockedCounter_.counter;
    // With a counter of 120 and two steps taken, the next number is 122. A null counter stays
    // null, however many steps were taken.
    return {counter.isNull() ? counter : QVariant(counter.toLongLong() + lockedCounter_.steps), lockedCounter_.series};
}

// Writes the steps as an addition, then moves them into the counter in memory, so the next number
// is the same before and after: 120 with 3 steps becomes 123 with none. If the update raises, the
// steps are kept.
void DocumentDatasets::storeDocumentCounter() {
    if (lockedCounter_.steps == 0) return;
    connection_.executeWithoutCount(QStringLiteral("update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+? where \"Aa\"=?"),
                                    {lockedCounter_.steps, lockedCounter_.documentType});
    if (!lockedCounter_.counter.isNull())
        lockedCounter_.counter = QVariant(lockedCounter_.counter.toLongLong() + lockedCounter_.steps);
    lockedCounter_.steps = 0;
}

DocumentStart DocumentDatasets::startDocument(int documentType, const QString& reference, const QString& customerCode,
                                              int lines) {
    const StartAnswer answer = starts_.answer(documentType, {reference, customerCode, lines});
    DocumentStart start;
    start.exists = answer.exists;
    // A null customer leaves the optional empty, which is how the caller learns that no customer
    // has the code.
    if (!answer.customer.isNull()) start.customer = answer.customer;
    if (start.exists) {
        hooks_.reserveTakenNumbers(pvlhseis, 0, 0);
        hooks_.reserveTakenNumbers(grammes, 0, 0);
        pvlhseis.execute(QStringLiteral("select * from \"pvlhseis\" where \"Parastatiko\"=? and \"Sxetika\" =?"),
                         {documentType, reference});
    } else {
        // One number is for the header and `lines` numbers are for its lines, each counted from
        // the last number in the answer.
        hooks_.reserveTakenNumbers(pvlhseis, answer.lastHeader, 1);
        hooks_.reserveTakenNumbers(grammes, answer.lastLine, lines);
        // An open dataset already knows its columns, so emptying it is enough; the statement is
        // needed only when it is closed.
        if (pvlhseis.isActive())
            pvlhseis.emptyRows();
        else
            pvlhseis.execute(QStringLiteral("select first 0 * from \"pvlhseis\""));
    }
    return start;
}

void DocumentDatasets::holdDocument() {
    pvlhseis.setCachedUpdates(true);
    grammes.setCachedUpdates(true);
}

// Ends what `holdDocument` began. Both datasets return to direct writes on success and also after
// a failure, where the exception still reaches the caller.
void DocumentDatasets::writeHeldDocument(const std::function<void()>& severalStatements) {
    try {
        // The header first: its row is there before any line names it. A new document goes in
        // with its lines in one statement where they fit in one.
        db::Dataset::applyUpdatesTogether({&pvlhseis, &grammes}, severalStatements);
    } catch (...) {
        dropHeldDocument();
        throw;
    }
    pvlhseis.setCachedUpdates(false);
    grammes.setCachedUpdates(false);
}

void DocumentDatasets::dropHeldDocument() noexcept {
    // Each dataset has its own try block, so trouble with the header does not keep the lines from
    // being dropped. A dataset that holds nothing back is skipped, which makes a repeated call
    // harmless.
    for (db::Dataset* dataset : {&pvlhseis, &grammes}) {
        if (!dataset->cachedUpdates()) continue;
        try {
            if (dataset->state() == db::DatasetState::edit || dataset->state() == db::DatasetState::insert)
                dataset->cancel();
            dataset->cancelUpdates();
            dataset->setCachedUpdates(false);
        } catch (...) {  // memory only: nothing to report
        }
    }
}

// Works on the table directly; rows already loaded in `grammes` stay there until
// `clearLoadedLines`.
void DocumentDatasets::deleteDocumentLines(const QVariant& document) {
    connection_.executeWithoutCount(QStringLiteral("delete from \"grammes\" where \"Aapar\"=?"), {document});
}

void DocumentDatasets::clearLoadedLines() {
    if (grammes.isActive())
        grammes.emptyRows();
    else
        grammes.execute(QStringLiteral("select first 0 * \nfrom \"grammes\""));
}

const std::array<QString, 10>& DocumentDatasets::documentTotalColumns() {
    static const std::array<QString, 10> columns{QStringLiteral("synolofpa_"),       QStringLiteral("loipes_"),
                                                 QStringLiteral("synolonpe_"),       QStringLiteral("synolo_"),
                                                 QStringLiteral("synoloposothtas_"), QStringLiteral("synolikopososto"),
                                                 QStringLiteral("ogkos_syn"),        QStringLiteral("embado_syn"),
                                                 QStringLiteral("baros_syn"),        QStringLiteral("ajia_syn")};
    return columns;
}

// The stored figures are copied first because the computation overwrites the same fields. The edit
// is cancelled on both paths, so the document is never posted.
std::vector<TotalColumn> DocumentDatasets::compareDocumentTotals(int documentType, const QVariant& document) {
    selectDocumentType(documentType);
    pvlhseis.execute(QStringLiteral("select * from \"pvlhseis\" where \"Aa\"=?"), {document});
    grammes.execute(QStringLiteral("select * from \"grammes\" where \"Aapar\"=? order by \"order\", \"Aa\""),
                    {document});
    std::vector<TotalColumn> totals;
    for (const QString& column : documentTotalColumns())
        totals.push_back(TotalColumn{column, pvlhseis.fieldByName(column).value(), 0});
    try {
        pvlhseis.edit();
        // Loading lines is not posting them, so the computation is asked for regardless of whether
        // lines have changed.
        computeDocumentTotals(TotalsUpdate::always);
        for (TotalColumn& total : totals) total.computed = pvlhseis.fieldByName(total.column).asFloat();
    } catch (...) {
        pvlhseis.cancel();
        throw;
    }
    pvlhseis.cancel();
    return totals;
}

// Documents without a date are included whatever `from` is. The leading ^ is cut off, so a stored
// ^1042 is returned as 1042.
QSet<QString> DocumentDatasets::documentedOrdersSince(int documentType, const QDateTime& from) {
    QSet<QString> orders;
    std::unique_ptr<db::Cursor> documents = connection_.openCursor(
        QStringLiteral("select \"Sxetika\" from \"pvlhseis\" where \"Parastatiko\" = ? and "
                       "(\"Hmeromhnia\" >= ? or \"Hmeromhnia\" is null) and \"Sxetika\" starting with '^'"),
        {documentType, from});
    while (documents->fetch()) orders.insert(documents->value(0).toString().mid(1));
    return orders;
}

// Compares the whole of Sxetika, so unlike the set above, the reference must include its ^ where
// the stored one has it.
bool DocumentDatasets::documentExists(int documentType, const QString& reference) {
    return connection_
               .queryValue(QStringLiteral("select count(*) from \"pvlhseis\" where \"Parastatiko\" = ? and "
                                          "\"Sxetika\" = ?"),
                           {documentType, reference})
               .toInt() > 0;
}

}  // namespace velka::erp
