// The reads of the ERP database that the imports, verify and the dry run make besides the
// datasets: an item or a customer by code, the item groups, the sizes of a table's text
// columns and the stored documents (one typed read of a document's header and lines, which
// the unchanged-order test, verify and the dry run share). Every statement these send is
// written here.
//
// ErpReads is a handle on the ERP connection, cheap to copy; ErpDatasets::reads() hands it out.
// It is made from a connection only inside erp/ and by tests.
#pragma once

#include "db/connection.h"
#include "db/read_query.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace velka::erp {

// An item as the imports read it by code.
struct ErpItem {
    QVariant recordNumber;  // "Aa"
    QVariant unit;          // "Monada"
    double vatRate = 0;     // "fpaT"
    QString code;           // "Kvdikos"
    QString description;    // "Perigrafh"
};

// A stored line of a document ("grammes"), its values as the database holds them.
struct StoredLine {
    QVariant item;         // "Eidos"
    QVariant code;         // "KvdikosEidoys"
    QVariant description;  // "PerigrafhEidoys"
    QVariant unit;         // "Monada"
    QVariant quantity;     // "Posothta"
    QVariant netPrice;     // "Timh"
    QVariant vat;          // "fpa_"
    QVariant discount;     // "Ekptvsh"
    QVariant position;     // "order"
};

// A stored document ("pvlhseis"): its header and, once read, its lines by position.
struct StoredDocument {
    QVariant record;        // "Aa"
    QVariant customer;      // "Kvdikospelath": the customer's record
    QVariant customerCode;  // that customer's "Kvdikos"; null when no customer has the record
    QVariant date;          // "Hmeromhnia"
    QVariant comment;       // "Sxolio"
    QVariant total;         // "synolo_"
    QVariant netTotal;      // "synolofpa_"
    QVariant reference;     // "Sxetika": "^" and the POS order's ID for an imported order
    std::vector<StoredLine> lines;
};

class ErpReads {
public:
    // A handle on `connection` (erp/ and tests; the program takes one from ErpDatasets::reads()).
    explicit ErpReads(db::Connection& connection) : connection_(connection) {}

    // The first item with the code, if any.
    std::optional<ErpItem> itemByCode(const QString& code);
    // The record number ("Aa") of the customer with the code, if any.
    std::optional<QVariant> customerRecord(const QString& code);
    // The codes of the items whose code starts with `prefix`, in one read.
    QSet<QString> itemCodesStartingWith(const QString& prefix);
    // Which of `codes` a customer has, in one read per 50 codes.
    QSet<QString> customerCodesIn(const QStringList& codes);
    // Every item group as (name "Omada", record "Aa"), by record number.
    std::vector<std::pair<QString, QVariant>> itemGroups();
    // The sizes of the text columns of `table`, by column name in lower case.
    QHash<QString, int> textColumnSizes(const QString& table);

    // The headers of the documents of `documentType` whose reference ("Sxetika") is
    // `reference`, oldest first; their lines are not read (readLines).
    std::vector<StoredDocument> storedDocuments(int documentType, const QString& reference);
    // The headers of the documents of `documentType` that name a POS order ("Sxetika" starting
    // with "^") dated from `from` up to before `until`, and the undated ones, by date and
    // reference; their lines are not read. What `verify` looks through for documents whose
    // order is gone.
    std::vector<StoredDocument> orderDocuments(int documentType, const QDateTime& from, const QDateTime& until);
    // The document with record number `record`, header and lines; none when there is none.
    std::optional<StoredDocument> storedDocument(const QVariant& record);
    // The headers and lines of the documents with the record numbers `records`, read together:
    // two statements for every 50 documents. A record with no document has no header; its lines,
    // if any, are still there.
    struct StoredDocuments {
        QHash<qint64, StoredDocument> headers;
        QHash<qint64, std::vector<StoredLine>> lines;
    };
    StoredDocuments storedDocuments(const std::vector<qint64>& records);
    // Reads the stored lines of `document` into it.
    void readLines(StoredDocument& document);

private:
    friend class ItemLookup;
    db::Connection& connection_;
};

// The imports' item query by code: one query prepared once and run for every code of a run.
// An item found is kept for the rest of the run (an order's lines name the same items again
// and again); one not found is asked for again, so an item that arrives during the run counts.
class ItemLookup {
public:
    explicit ItemLookup(ErpReads reads);
    std::optional<ErpItem> find(const QString& code);
    // Reads every item whose code starts with one of `prefixes` in one statement, for the rest of
    // the run: cheaper than a query per code when many orders follow.
    void readAll(const QStringList& prefixes);

private:
    db::ReadQuery query_;
    db::Connection& connection_;
    QHash<QString, ErpItem> found_;
};

}  // namespace velka::erp
