// What "Sync docs" remembers of each order it wrote: an SQLite file ("velka_orders.db" in the
// data folder) with, per document type and POS order, the POS order's fingerprint as it was read
// for the import and the fingerprint of the ERP document right after it was written.
//
// The first says whether the POS order changed since (only then is its document rewritten, so
// an ERP user's edit of a document whose order did not change is kept); the second says whether
// someone edited the document in the ERP since (a rewrite then names the document whose edits it
// replaced). An order without a record is judged against its ERP document, as an order imported
// before this file existed.
//
// Several processes may use one file: writers wait for each other (busy timeout). The file is
// its owner's alone (0600). Raises velka::FileError naming the file when it cannot be opened,
// read or written, or is damaged.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QSqlQuery;

namespace velka::sync {

struct ImportedOrder {
    QString posFingerprint;  // the POS order as it was read (pos::statements::orderFingerprintColumn)
    QString erpFingerprint;  // the ERP document as the import left it (documentFingerprint)
};

class ImportedOrders {
public:
    // readOnly (a dry run): remember() changes nothing; a missing file reads as empty.
    enum class Writes { write, readOnly };
    ImportedOrders(const QString& dataFolder, Writes writes);
    ~ImportedOrders();
    ImportedOrders(const ImportedOrders&) = delete;
    ImportedOrders& operator=(const ImportedOrders&) = delete;

    static QString fileIn(const QString& dataFolder);

    std::optional<ImportedOrder> find(int documentType, const QString& orderId) const;
    // Records (or replaces) what the imports of `orders` (POS order ID, what was written) wrote,
    // once their transaction committed: all of them in one write of the file.
    void remember(int documentType, const std::vector<std::pair<QString, ImportedOrder>>& orders,
                  const QDateTime& when);

private:
    [[noreturn]] void fail(const QString& what, const QString& cause) const;

    QString file_;
    QString connection_;
    Writes writes_;
    bool open_ = false;
    mutable std::unique_ptr<QSqlQuery> findQuery_;
};

}  // namespace velka::sync
