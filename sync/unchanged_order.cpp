/*
 * Answers two questions about an ERP document: whether it already holds what a plan would write,
 * and what digest its content has, so that a later edit shows. The first compares header, then
 * lines, then computed totals, and stops at the first stage that fails. The second hashes the
 * stored values in a fixed order through one function, whether documents are read singly or in a
 * group, so digests from both ways can be compared.
 */
#include "sync/unchanged_order.h"

#include "erp/erp_datasets.h"
#include "sync/stored_values.h"

#include <QCryptographicHash>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// The one document of the order's reference, when its customer, date and comment are the order's.
std::optional<erp::StoredDocument> sameHeader(erp::ErpReads erp, int documentType, const OrderPlan& plan) {
    std::vector<erp::StoredDocument> documents = erp.storedDocuments(documentType, plan.reference);
    if (documents.size() != 1) return std::nullopt;  // none, or more than one: the import decides
    const erp::StoredDocument& document = documents.front();
    // No record for the plan's customer code means no match, even against a document without a
    // customer.
    const std::optional<QVariant> customer = erp.customerRecord(plan.customerCode);
    if (!customer || !sameKey(document.customer, *customer)) return std::nullopt;
    if (!sameDate(document.date, plan.orderDate) || document.comment.toString() != plan.comment) return std::nullopt;
    return std::move(documents.front());
}

bool sameLines(const erp::StoredDocument& document, const OrderPlan& plan) {
    // The loop uses one index for both lists, so the counts must agree first. Lines are matched by
    // their order, not searched for.
    if (document.lines.size() != plan.lines.size()) return false;
    for (size_t index = 0; index < plan.lines.size(); ++index) {
        const erp::StoredLine& stored = document.lines[index];
        const PlannedLine& line = plan.lines[index];
        // A null code or description reads as empty text and equals an empty one in the plan; a
        // null discount equals 0.
        if (!sameKey(stored.item, line.item.recordNumber) || !sameKey(stored.unit, line.item.unit) ||
            !sameNumber(stored.vat, line.vatPercent) || stored.code.toString() != line.item.code ||
            stored.description.toString() != line.description || !sameNumber(stored.quantity, line.quantity) ||
            !sameNumber(stored.netPrice, line.netPrice()) || !sameNumber(stored.discount, 0.0) ||
            stored.position.toInt() != line.position)
            return false;
    }
    return true;
}

// The totals the import would compute from these lines, against those stored.
bool sameTotals(ImportContext& ctx, int documentType, const QVariant& document) {
    bool same = true;
    for (const erp::TotalColumn& total : ctx.erp.compareDocumentTotals(documentType, document))
        same = same && sameNumber(total.stored, total.computed);
    // Runs after a mismatch too: returning from inside the loop would leave the document's lines
    // loaded.
    ctx.erp.clearLoadedLines();
    return same;
}

// A stored value as the same text whenever it is read again.
void addValue(QCryptographicHash& digest, const QVariant& value) {
    // The "-" keeps a null apart from an empty text, and 17 digits keep apart doubles that differ
    // only in the last bit.
    QString text;
    if (value.isNull())
        text = u"-"_s;
    else if (value.metaType().id() == QMetaType::Double)
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.metaType().id() == QMetaType::QDateTime)
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    else
        text = value.toString();
    digest.addData(text.toUtf8());
    // Ends each value, so that "ab", "c" and "a", "bc" give different digests.
    digest.addData(QByteArrayView("\x1f"));
}

// The digest of a document's header (none: of its lines alone) and lines.
QString fingerprintOf(const erp::StoredDocument* header, const std::vector<erp::StoredLine>& lines) {
    // The values, their order and their text form all shape the digest: change one, and a document
    // nobody edited no longer matches a digest taken before.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (header)
        for (const QVariant& value : {header->customer, header->date, header->comment, header->total})
            addValue(digest, value);
    for (const erp::StoredLine& line : lines) {
        digest.addData(QByteArrayView("\x1e"));
        for (const QVariant& value : {line.item, line.unit, line.vat, line.code, line.description, line.quantity,
                                      line.netPrice, line.discount, line.position})
            addValue(digest, value);
    }
    return QString::fromLatin1(digest.result().toHex());
}

}  // namespace

QString documentFingerprint(erp::ErpReads erp, const QVariant& document) {
    std::optional<erp::StoredDocument> stored = erp.storedDocument(document);
    if (stored) return fingerprintOf(&*stored, stored->lines);
    // Without a header the lines can still be read, through the record alone.
    erp::StoredDocument lines;
    lines.record = document;
    erp.readLines(lines);
    return fingerprintOf(nullptr, lines.lines);
}

QHash<qint64, QString> documentFingerprints(erp::ErpReads erp, const std::vector<qint64>& documents) {
    const erp::ErpReads::StoredDocuments stored = erp.storedDocuments(documents);
    QHash<qint64, QString> fingerprints;
    for (const qint64 document : documents) {
        // A document without a header is digested by its lines alone, as in documentFingerprint;
        // one without lines either still gets an entry.
        const auto header = stored.headers.constFind(document);
        fingerprints.insert(document, fingerprintOf(header == stored.headers.constEnd() ? nullptr : &*header,
                                                    stored.lines.value(document)));
    }
    return fingerprints;
}

bool documentHoldsOrder(ImportContext& ctx, int documentType, const OrderPlan& plan) {
    erp::ErpReads erp = ctx.erp.reads();
    std::optional<erp::StoredDocument> document = sameHeader(erp, documentType, plan);
    if (!document) return false;
    // Read only once the header matches. The totals below are computed only if these lines agree
    // with the plan.
    erp.readLines(*document);
    return sameLines(*document, plan) && sameTotals(ctx, documentType, document->record);
}

}  // namespace velka::sync
