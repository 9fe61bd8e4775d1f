/*
 * Works out the document each POS order calls for and compares it with the ERP, then looks from
 * the other side for ERP documents that no order accounts for. reconcileOrders checks the
 * preconditions and sets the report's range and type; a Reconciler then adds counts, totals and
 * discrepancies to that same report. Its two passes share the set of order IDs read, so the order
 * pass has to end first. The report's own methods only read the result.
 */
#include "sync/verification.h"

#include "erp/erp_datasets.h"
#include "sync/connector.h"
#include "sync/document_check.h"
#include "sync/expected_document.h"
#include "sync/pos_order_reader.h"
#include "sync/stored_values.h"
#include "util/errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <optional>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime startOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

// Serves one run: it appends to the report it is given and never clears it, so the report must
// arrive with its range and document type set and no days.
class Reconciler {
public:
    Reconciler(Connector& connector, Reconciliation& report)
        : connector_(connector), erp_(connector.environment().erp.reads()), lookups_(erp_), report_(report) {}

    void run() {
        // All days are added up front, even those without orders, because dayOf hands out
        // references into this vector that a later push_back could invalidate.
        for (QDate day = report_.from; day <= report_.to; day = day.addDays(1))
            report_.days.push_back(DayReconciliation{day});
        {
            // The reader lives in a block of its own, so it is gone before extraDocuments queries
            // the same POS database.
            PosOrderReader reader(connector_.posDatabase, report_.from, report_.to);
            PosOrderRow row;
            while (reader.next(row)) {
                // Recorded even if the order turns out to have no document: the set tells which
                // references belong to orders already judged.
                seen_.insert(row.id);
                order(row);
            }
        }
        extraDocuments();
    }

private:
    DayReconciliation& dayOf(const QVariant& date) {
        if (date.isNull()) return report_.undated;
        // With a range from 1 March, a date of 3 March gives index 2. A date outside the range
        // lands on the first or last day. The vector must not be empty, which from <= to ensures.
        const qint64 index = report_.from.daysTo(date.toDate());
        return report_.days[size_t(std::clamp<qint64>(index, 0, qint64(report_.days.size()) - 1))];
    }

    void add(const DayReconciliation& day, const QString& id, Discrepancy kind, const QString& field, int line,
             const QString& detail) {
        report_.discrepancies.push_back(OrderDiscrepancy{id, day.day, kind, field, line, detail});
    }

    void order(const PosOrderRow& row) {
        const ExpectedDocument expected = expectedDocument(row, connector_.settings, lookups_);
        DayReconciliation& day = dayOf(row.date);
        ++day.orders;
        day.posTotal += expected.total;
        const DocumentCheck check = checkDocument(erp_, report_.documentType, expected, lookups_);
        day.documents += check.documents;
        day.erpTotal += check.erpTotal;
        // Matching orders leave here, after their counts and totals were added.
        if (check.differences.empty()) return;
        // The order is counted once, however many differences follow: two wrong prices add 1 to
        // different and two discrepancies.
        const Discrepancy kind = check.documents == 0 ? Discrepancy::missing : Discrepancy::different;
        ++(kind == Discrepancy::missing ? day.missing : day.different);
        for (const DocumentDifference& difference : check.differences)
            add(day, expected.orderId, kind, difference.field, difference.line, difference.detail);
    }

    // Documents of the type dated in the range, or not dated, whose order is not among those
    // read: extra when the POS has no such order, different when the order is dated outside
    // the range (an undated document of such an order is judged with the order's days).
    void extraDocuments() {
        // The upper bound is the midnight after the last day: for 31 March it is 1 April 00:00, so
        // documents with a time on the 31st are covered.
        const std::vector<erp::StoredDocument> documents =
            erp_.orderDocuments(report_.documentType, startOf(report_.from), startOf(report_.to.addDays(1)));
        for (const erp::StoredDocument& document : documents) {
            const QString reference = document.reference.toString(), id = reference.mid(1);
            const QVariant date = document.date;
            bool isNumber = false;
            // "^123" gives 123, which prints as "123" and links. "^0123" gives 123 too, but that
            // differs from "0123", so it links to no order.
            const qint64 orderId = id.toLongLong(&isNumber);
            // Only "^" and the ID in decimal links a document to an order.
            const bool linksOrder = isNumber && QString::number(orderId) == id;
            if (linksOrder && seen_.contains(orderId)) continue;
            std::optional<QVariant> posDate;
            // Stays empty when the POS has no such order. It is asked only for documents the first
            // pass did not account for.
            if (linksOrder) posDate = connector_.posDatabase.orderDate(orderId);
            // Skipped before the counts, so it does not show in the undated row.
            if (posDate && date.isNull()) continue;
            DayReconciliation& day = dayOf(date);
            ++day.documents;
            day.erpTotal += toCents(document.total.toDouble());
            if (posDate) {
                ++day.different;
                add(day, id, Discrepancy::different, u"date"_s, 0,
                    u"date: ERP %1, the POS order is dated %2"_s.arg(storedDateText(date), storedDateText(*posDate)));
            } else {
                ++day.extra;
                add(day, id, Discrepancy::extra, u"document"_s, 0,
                    u"ERP document \"%1\" of type %2 has no POS order (cancel it in the ERP if the sale did not "
                    "happen)"_s.arg(reference)
                        .arg(report_.documentType));
            }
        }
    }

    Connector& connector_;
    erp::ErpReads erp_;
    // Built from erp_, so it must stay declared after it: members are initialized in declaration
    // order.
    ErpLookups lookups_;
    Reconciliation& report_;
    QSet<qint64> seen_;
};

// These words appear in both the text report and the JSON.
QString kindName(Discrepancy kind) {
    switch (kind) {
    case Discrepancy::missing: return u"missing"_s;
    case Discrepancy::different: return u"different"_s;
    case Discrepancy::extra: return u"extra"_s;
    }
    return {};
}

QString dayName(const QDate& day) { return day.isNull() ? u"undated"_s : day.toString(Qt::ISODate); }

// The column widths repeat those of the heading in toText, so a change to one needs the other. A
// negative width aligns left.
QString tableRow(const DayReconciliation& day) {
    return u"%1 %2 %3 %4 %5 %6 %7 %8\n"_s.arg(dayName(day.day), -10)
        .arg(day.orders, 7)
        .arg(day.documents, 10)
        .arg(day.missing, 8)
        .arg(day.different, 10)
        .arg(day.extra, 6)
        .arg(centsText(day.posTotal), 12)
        .arg(centsText(day.erpTotal), 12);
}

QJsonObject dayJson(const DayReconciliation& day) {
    return QJsonObject{{u"day"_s, day.day.isNull() ? QJsonValue() : QJsonValue(day.day.toString(Qt::ISODate))},
                       {u"orders"_s, day.orders},
                       {u"documents"_s, day.documents},
                       {u"missing"_s, day.missing},
                       {u"different"_s, day.different},
                       {u"extra"_s, day.extra},
                       {u"pos_total"_s, centsText(day.posTotal)},
                       {u"erp_total"_s, centsText(day.erpTotal)}};
}

}  // namespace

Reconciliation reconcileOrders(Connector& connector, const QDate& from, const QDate& to) {
    // A run holds rows of the ERP in its transaction; verify reads what is committed, after it.
    if (connector.runInProgress())
        throw Error(u"A sync is in progress: verify once it has ended, so the comparison does not disturb it."_s);
    Reconciliation report;
    report.from = from;
    report.to = to;
    bool ok = false;
    // " 12 " gives 12; an empty text or "12a" leaves ok false.
    report.documentType = connector.settings.ordersDocumentType.trimmed().toInt(&ok);
    if (!ok)
        throw Error(u"'%1' is not a whole number: correct \"Orders document ID\" (orders_doc in %2)."_s.arg(
            connector.settings.ordersDocumentType, ConnectorSettings::fileIn(connector.environment().dataFolder)));
    Reconciler(connector, report).run();
    return report;
}

bool Reconciliation::matches() const {
    // The undated row is checked here because days holds only the dates of the range.
    if (!discrepancies.empty() || !undated.totalsMatch()) return false;
    // Totals are compared day by day, so an excess on one day cannot hide a shortfall on another.
    return std::all_of(days.begin(), days.end(), [](const DayReconciliation& day) { return day.totalsMatch(); });
}

QString Reconciliation::toText() const {
    QString text = u"Orders of %1 to %2 against ERP documents of type %3\n\n"_s
                       .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
                       .arg(documentType);
    text += u"%1 %2 %3 %4 %5 %6 %7 %8\n"_s.arg(u"Day"_s, -10)
                .arg(u"Orders"_s, 7)
                .arg(u"Documents"_s, 10)
                .arg(u"Missing"_s, 8)
                .arg(u"Different"_s, 10)
                .arg(u"Extra"_s, 6)
                .arg(u"POS total"_s, 12)
                .arg(u"ERP total"_s, 12);
    for (const DayReconciliation& day : days) text += tableRow(day);
    // The undated row appears only when it has something to show, while the JSON always holds it.
    if (undated.orders > 0 || undated.documents > 0) text += tableRow(undated);
    if (matches()) return text + u"\nEvery order matches its ERP document.\n"_s;
    text += u"\n"_s;
    for (const OrderDiscrepancy& d : discrepancies)
        text += u"order %1 (%2) %3: %4\n"_s.arg(d.orderId, dayName(d.day), kindName(d.kind), d.detail);
    // With no discrepancy, matches can only have failed on the totals of a day or of the undated
    // row.
    if (discrepancies.empty()) text += u"The POS and ERP totals of a day differ: see the table.\n"_s;
    return text;
}

QJsonObject Reconciliation::toJson() const {
    QJsonArray dayRows;
    for (const DayReconciliation& day : days) dayRows.append(dayJson(day));
    QJsonArray rows;
    // A line of 0 means the difference belongs to no line and becomes null, as does the day of an
    // undated order.
    for (const OrderDiscrepancy& d : discrepancies)
        rows.append(QJsonObject{{u"order"_s, d.orderId},
                                {u"day"_s, d.day.isNull() ? QJsonValue() : QJsonValue(d.day.toString(Qt::ISODate))},
                                {u"kind"_s, kindName(d.kind)},
                                {u"field"_s, d.field},
                                {u"line"_s, d.line > 0 ? QJsonValue(d.line) : QJsonValue()},
                                {u"detail"_s, d.detail}});
    return QJsonObject{{u"version"_s, 2},
                       {u"from"_s, from.toString(Qt::ISODate)},
                       {u"to"_s, to.toString(Qt::ISODate)},
                       {u"document_type"_s, documentType},
                       {u"matches"_s, matches()},
                       {u"days"_s, dayRows},
                       {u"undated"_s, dayJson(undated)},
                       {u"differences"_s, rows}};
}

}  // namespace velka::sync
