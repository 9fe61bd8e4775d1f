#include "sync/unchanged_order.h"

#include "sync/stored_values.h"

#include <QCryptographicHash>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

bool sameHeader(db::Connection& erp, int documentType, const OrderPlan& plan, QVariant& document) {
    std::unique_ptr<db::Cursor> doc = erp.openCursor(
        u"select \"Aa\", \"Kvdikospelath\", \"Hmeromhnia\", \"Sxolio\" from \"pvlhseis\" "
        "where \"Parastatiko\"=? and \"Sxetika\"=?"_s,
        {documentType, plan.reference});
    if (!doc->fetch()) return false;
    document = doc->value(0);
    const QVariant customer = doc->value(1), date = doc->value(2), comment = doc->value(3);
    if (doc->fetch()) return false;  // more than one document: the import decides
    doc.reset();

    std::unique_ptr<db::Cursor> found =
        erp.openCursor(u"select \"Aa\" from \"pelates\" where \"Kvdikos\" = ?"_s, {plan.customerCode});
    if (!found->fetch() || !sameKey(customer, found->value(0))) return false;
    return sameDate(date, plan.orderDate) && comment.toString() == plan.comment;
}

bool sameLines(db::Connection& erp, const QVariant& document, const OrderPlan& plan) {
    std::unique_ptr<db::Cursor> lines = erp.openCursor(
        u"select \"Eidos\", \"Monada\", \"fpa_\", \"KvdikosEidoys\", \"PerigrafhEidoys\", \"Posothta\", "
        u"\"Timh\", "
        "\"Ekptvsh\", \"order\" from \"grammes\" where \"Aapar\"=? order by \"order\", \"Aa\""_s,
        {document});
    size_t index = 0;
    while (lines->fetch()) {
        if (index >= plan.lines.size()) return false;
        const PlannedLine& line = plan.lines[index++];
        if (!sameKey(lines->value(0), line.item.recordNumber) || !sameKey(lines->value(1), line.item.unit) ||
            !sameNumber(lines->value(2), line.vatPercent) || lines->value(3).toString() != line.item.code ||
            lines->value(4).toString() != line.description || !sameNumber(lines->value(5), line.quantity) ||
            !sameNumber(lines->value(6), line.netPrice()) || !sameNumber(lines->value(7), 0.0) ||
            lines->value(8).toInt() != line.position)
            return false;
    }
    return index == plan.lines.size();
}

// The totals the import would compute from these lines, against those stored.
bool sameTotals(ImportContext& ctx, int documentType, const QVariant& document) {
    bool same = true;
    for (const erp::TotalColumn& total : ctx.erp.compareDocumentTotals(documentType, document))
        same = same && sameNumber(total.stored, total.computed);
    ctx.erp.clearLoadedLines();
    return same;
}

// A stored value as the same text whenever it is read again.
void addValue(QCryptographicHash& digest, const QVariant& value) {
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
    digest.addData(QByteArrayView("\x1f"));
}

}  // namespace

QString documentFingerprint(db::Connection& erp, const QVariant& document) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    std::unique_ptr<db::Cursor> header = erp.openCursor(
        u"select \"Kvdikospelath\", \"Hmeromhnia\", \"Sxolio\", \"synolo_\" from \"pvlhseis\" where \"Aa\"=?"_s,
        {document});
    if (header->fetch())
        for (int column = 0; column < 4; ++column) addValue(digest, header->value(column));
    header.reset();
    std::unique_ptr<db::Cursor> lines = erp.openCursor(
        u"select \"Eidos\", \"Monada\", \"fpa_\", \"KvdikosEidoys\", \"PerigrafhEidoys\", \"Posothta\", \"Timh\", "
        "\"Ekptvsh\", \"order\" from \"grammes\" where \"Aapar\"=? order by \"order\", \"Aa\""_s,
        {document});
    while (lines->fetch()) {
        digest.addData(QByteArrayView("\x1e"));
        for (int column = 0; column < 9; ++column) addValue(digest, lines->value(column));
    }
    return QString::fromLatin1(digest.result().toHex());
}

bool documentHoldsOrder(ImportContext& ctx, int documentType, const OrderPlan& plan) {
    db::Connection& erp = ctx.erp.erpDatabase;
    QVariant document;
    return sameHeader(erp, documentType, plan, document) && sameLines(erp, document, plan) &&
           sameTotals(ctx, documentType, document);
}

}  // namespace velka::sync
