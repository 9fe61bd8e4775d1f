// What the connector's runs, verify, the dry run and the installation checks do with the ERP
// datasets: opening them for a run, finding and numbering documents, comparing stored totals
// with computed ones, dropping edits after a failure, listing the tables the imports need.
#include "erp/current_row.h"
#include "erp/erp_datasets.h"

namespace velka::erp {

void ErpDatasets::openImportLookups() {
    if (!eidhpar.isActive()) eidhpar.open();
    if (!apouhkh_pedia.isActive()) apouhkh_pedia.open();
}

void ErpDatasets::openVatRates() {
    if (!fpa.isActive()) fpa.open();
}

// The search makes the rate it finds the current row of fpa. A number without a row gives nullopt,
// which a caller can tell from a rate of 0.
std::optional<QString> ErpDatasets::vatRateText(int aa) {
    if (!fpa.locate(QStringLiteral("Aa"), aa)) return std::nullopt;
    return field(fpa, "Fpa").asString();
}

// Cached updates are switched off while both datasets are closed, so later posts go to the
// database at once. False means that no document type has this number; documents and lines are
// open all the same.
bool ErpDatasets::openDocuments(int documentType) {
    if (!eidhpar.isActive()) eidhpar.open();
    grammes.close();
    pvlhseis.close();
    pvlhseis.setCachedUpdates(false);
    grammes.setCachedUpdates(false);
    grammes.open();
    pvlhseis.open();
    return selectDocumentType(documentType);
}

void ErpDatasets::openItemsForImport() {
    apouhkh.close();
    apouhkh.setCachedUpdates(false);
    apouhkh.open();
}

void ErpDatasets::dropPendingEdits(RowsAfterDrop rows) noexcept {
    for (db::Dataset* dataset : {&pelates, &doy, &apouhkh, &omades, &pvlhseis, &grammes}) {
        // Each dataset has its own try, so one that fails does not keep the rest from being
        // dropped.
        try {
            if (dataset->state() == db::DatasetState::edit || dataset->state() == db::DatasetState::insert)
                dataset->cancel();
            if (rows == RowsAfterDrop::readAgain && dataset->isActive()) dataset->refresh();
        } catch (...) {
            // The function is noexcept, so an exception from close() that got out would end the
            // program.
            try {
                dataset->close();
            } catch (...) {
                // Closing only drops memory; a dataset that refuses stays as it is.
            }
        }
    }
}

std::vector<ImportedTable> ErpDatasets::importedTables() const {
    std::vector<ImportedTable> tables;
    for (const db::Dataset* dataset :
         {&pelates, &doy, &apouhkh, &apouhkh_pedia, &omades, &pvlhseis, &grammes, &eidhpar, &fpa, &monades}) {
        ImportedTable table{dataset->name(), {}};
        for (const auto& f : dataset->fields())
            if (f->kind() == db::FieldKind::stored && !f->readOnly) table.columns.push_back({f->name(), f->dataType()});
        tables.push_back(std::move(table));
    }
    return tables;
}

bool ErpDatasets::selectDocumentType(int documentType) { return eidhpar.locate(QStringLiteral("Aa"), documentType); }

QVariant ErpDatasets::selectedDocumentType() const { return eidhpar.fieldByName("Aa").value(); }

// Reads the current row of eidhpar, so selectDocumentType must have found the type first.
bool ErpDatasets::documentTypeKeepsNumbers() const { return eidhpar.fieldByName("Eisagvgh").asInteger() != 0; }

DocumentNumber ErpDatasets::nextDocumentNumber() {
    // Another writer may have moved the counter since the rows were loaded, so they are read
    // again. Nothing is taken here; advanceDocumentCounter moves the counter.
    eidhpar.refresh();
    return {field(eidhpar, "Ariumos").value(), field(eidhpar, "Seira").value()};
}

// Firebird holds a row read "with lock" until the transaction ends, so another writer that locks
// the same type cannot get in between nextDocumentNumber and advanceDocumentCounter. Call it
// before both, in the transaction that saves the document. The value read is not used.
void ErpDatasets::lockDocumentType(int documentType) {
    erpDatabase.queryValue(QStringLiteral("select \"Aa\" from \"eidhpar\" where \"Aa\" = ? with lock"), {documentType});
}

// The server adds the 1, for the type that is current in eidhpar. With Ariumos at 57 the database
// then holds 58, while the loaded row says 57 until the next refresh.
void ErpDatasets::advanceDocumentCounter() {
    erpDatabase.execute(QStringLiteral("update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+1 where \"Aa\"=?"),
                        {field(eidhpar, "Aa").value()});
}

bool ErpDatasets::findDocument(int documentType, const QString& reference) {
    pvlhseis.execute(QStringLiteral("select * from \"pvlhseis\" where \"Parastatiko\"=? and \"Sxetika\" =?"),
                     {documentType, reference});
    return !pvlhseis.isEmpty();
}

// Goes straight to the database; lines already loaded in grammes stay in memory until
// clearLoadedLines or another read replaces them.
void ErpDatasets::deleteDocumentLines(const QVariant& document) {
    erpDatabase.execute(QStringLiteral("delete from \"grammes\" where \"Aapar\"=?"), {document});
}

void ErpDatasets::clearLoadedLines() { grammes.execute(QStringLiteral("select first 0 * \nfrom \"grammes\"")); }

const std::array<QString, 10>& ErpDatasets::documentTotalColumns() {
    static const std::array<QString, 10> columns{QStringLiteral("synolofpa_"),       QStringLiteral("loipes_"),
                                                 QStringLiteral("synolonpe_"),       QStringLiteral("synolo_"),
                                                 QStringLiteral("synoloposothtas_"), QStringLiteral("synolikopososto"),
                                                 QStringLiteral("ogkos_syn"),        QStringLiteral("embado_syn"),
                                                 QStringLiteral("baros_syn"),        QStringLiteral("ajia_syn")};
    return columns;
}

// The totals are computed inside an edit that is cancelled whether the computation succeeds or
// raises, so the comparison posts nothing to the document.
std::vector<TotalColumn> ErpDatasets::compareDocumentTotals(int documentType, const QVariant& document) {
    selectDocumentType(documentType);
    pvlhseis.execute(QStringLiteral("select * from \"pvlhseis\" where \"Aa\"=?"), {document});
    grammes.execute(QStringLiteral("select * from \"grammes\" where \"Aapar\"=? order by \"order\", \"Aa\""),
                    {document});
    std::vector<TotalColumn> totals;
    // The stored values are copied first, because the computation writes its results into the same
    // fields.
    for (const QString& column : documentTotalColumns())
        totals.push_back(TotalColumn{column, pvlhseis.fieldByName(column).value(), 0});
    try {
        pvlhseis.edit();
        computeDocumentTotals(TotalsUpdate::always);
        for (TotalColumn& total : totals) total.computed = pvlhseis.fieldByName(total.column).asFloat();
    } catch (...) {
        pvlhseis.cancel();
        throw;
    }
    pvlhseis.cancel();
    return totals;
}

// The leading mark is cut off, so "^1052" comes back as "1052", and a reference found twice gives
// one entry. Documents without a date are asked for explicitly, since a comparison with null would
// drop them.
QSet<QString> ErpDatasets::documentedOrdersSince(int documentType, const QDateTime& from) {
    QSet<QString> orders;
    std::unique_ptr<db::Cursor> documents = erpDatabase.openCursor(
        QStringLiteral("select \"Sxetika\" from \"pvlhseis\" where \"Parastatiko\" = ? and "
                       "(\"Hmeromhnia\" >= ? or \"Hmeromhnia\" is null) and \"Sxetika\" starting with '^'"),
        {documentType, from});
    while (documents->fetch()) orders.insert(documents->value(0).toString().mid(1));
    return orders;
}

bool ErpDatasets::documentExists(int documentType, const QString& reference) {
    return erpDatabase
               .queryValue(QStringLiteral("select count(*) from \"pvlhseis\" where \"Parastatiko\" = ? and "
                                          "\"Sxetika\" = ?"),
                           {documentType, reference})
               .toInt() > 0;
}

}  // namespace velka::erp
