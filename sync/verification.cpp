#include "sync/verification.h"

#include "sync/connector.h"
#include "sync/import_context.h"
#include "sync/order_plan.h"
#include "sync/stored_values.h"
#include "util/errors.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <map>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

QString number(double value) { return QString::number(value, 'g', 12); }
QString number(const QVariant& value) { return value.isNull() ? u"empty"_s : number(value.toDouble()); }
QString shown(const QVariant& value) {
    if (value.isNull()) return u"empty"_s;
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    return u"'%1'"_s.arg(value.toString());
}
QString money(double value) { return QLocale::c().toString(value, 'f', 2); }

QDateTime startOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

class Reconciler {
public:
    Reconciler(Connector& connector, Reconciliation& report)
        : connector_(connector),
          env_(connector.environment()),
          erp_(env_.erp),
          held_(env_.dataFolder),
          sizes_(erp_.erpDatabase),
          ctx_{erp_,
               connector.queries,
               connector.settings,
               SyncState(env_.dataFolder),
               env_.ui,
               env_.now,
               connector.taxObligation,
               connector.vatObligation,
               connector.defaultItemGroup,
               held_,
               sizes_,
               connector.posDatabase,
               connector.settings.syncWindowMinutes,
               currentRow_},
          itemQuery_(erp_.erpDatabase, u"genquery"_s),
          report_(report) {}

    void run() {
        for (QDate day = report_.from; day <= report_.to; day = day.addDays(1))
            report_.days.push_back(DayReconciliation{day});
        // The type is made current again for each document whose totals are compared.
        erp_.openDocuments(report_.documentType);
        orders();
        extraDocuments();
        erp_.clearLoadedLines();
    }

private:
    DayReconciliation& dayOf(const QDate& date) {
        const qint64 index = report_.from.daysTo(date);
        return report_.days[size_t(std::clamp<qint64>(index, 0, qint64(report_.days.size()) - 1))];
    }

    void add(DayReconciliation& day, const QString& id, Discrepancy kind, const QString& detail) {
        report_.discrepancies.push_back(OrderDiscrepancy{id, day.day, kind, detail});
    }

    void orders() {
        db::ReadQuery& orders = connector_.queries.orders;
        orders.execute(u"select * from orders where orderdate >= ? and orderdate < ? order by orderdate, id"_s,
                       {startOf(report_.from), startOf(report_.to.addDays(1))});
        for (; !orders.eof(); orders.next()) {
            const QString id = orders.fieldByName(u"ID"_s).asString();
            seen_.insert(id);
            DayReconciliation& day = dayOf(orders.fieldByName(u"ORDERDATE"_s).asDateTime().date());
            ++day.orders;
            day.posTotal += posGrossTotal(orders.fieldByName(u"ID"_s).value());
            order(day, planOrder(ctx_, itemQuery_));
        }
    }

    double posGrossTotal(const QVariant& orderId) {
        db::Connection& pos = connector_.posDatabase;
        const QVariant details =
            pos.queryValue(u"select sum(QTY * PRICE) from ORDERDETAILS where ORDERID = ?"_s, {orderId});
        const QVariant included = pos.queryValue(
            u"select sum(i.QTY * i.PRICE) from INCLUDED i join ORDERDETAILS d on i.ORDERDETAIL = d.ID "
            "where d.ORDERID = ?"_s,
            {orderId});
        return details.toDouble() + included.toDouble();
    }

    void order(DayReconciliation& day, const OrderPlan& plan) {
        std::unique_ptr<db::Cursor> doc = erp_.erpDatabase.openCursor(
            u"select \"Aa\", \"Kvdikospelath\", \"Hmeromhnia\", \"Sxolio\", \"synolo_\" from \"pvlhseis\" "
            "where \"Parastatiko\"=? and \"Sxetika\"=?"_s,
            {report_.documentType, plan.reference});
        if (!doc->fetch()) {
            ++day.missing;
            QString detail = u"no ERP document \"%1\" of type %2"_s.arg(plan.reference).arg(report_.documentType);
            if (!plan.problems.empty()) detail += u": the order is held (%1)"_s.arg(problemsText(plan));
            add(day, plan.id, Discrepancy::missing, detail);
            return;
        }
        const QVariant document = doc->value(0), customer = doc->value(1), date = doc->value(2);
        const QString comment = doc->value(3).toString();
        const double total = doc->value(4).toDouble();
        int count = 1;
        while (doc->fetch()) ++count;
        doc.reset();
        ++day.documents;
        day.erpTotal += total;

        QStringList differences;
        if (count > 1)
            differences
                << u"%1 ERP documents \"%2\" of type %3"_s.arg(count).arg(plan.reference).arg(report_.documentType);
        if (!plan.problems.empty()) differences << u"the order is held now (%1)"_s.arg(problemsText(plan));
        if (header(plan, customer, date, comment, differences)) {
            lines(plan, document, differences);
            totals(document, differences);
        }
        if (differences.isEmpty()) return;
        ++day.different;
        for (const QString& difference : differences) add(day, plan.id, Discrepancy::different, difference);
    }

    static QString problemsText(const OrderPlan& plan) {
        QStringList parts;
        for (const RowProblem& problem : plan.problems) parts << problem.field + u": "_s + problem.reason;
        return parts.join(u"; "_s);
    }

    // False when the document has no ERP customer to compare against (the rest is moot).
    bool header(const OrderPlan& plan, const QVariant& customer, const QVariant& date, const QString& comment,
                QStringList& differences) {
        std::unique_ptr<db::Cursor> found =
            erp_.erpDatabase.openCursor(u"select \"Aa\" from \"pelates\" where \"Kvdikos\" = ?"_s, {plan.customerCode});
        if (!found->fetch()) {
            // The import writes such a document without customer, date and lines: one
            // difference says it all.
            differences << u"customer: no ERP customer with the code '%1', so the document has no customer, "
                           "date or lines (run Sync docs once the customer is imported)"_s.arg(plan.customerCode);
            return false;
        }
        if (!sameKey(customer, found->value(0)))
            differences << u"customer: ERP %1, from the POS %2 (code '%3')"_s.arg(
                shown(customer), shown(found->value(0)), plan.customerCode);
        if (!sameDate(date, plan.orderDate))
            differences << u"date: ERP %1, from the POS %2"_s.arg(shown(date), shown(plan.orderDate));
        if (comment != plan.comment)
            differences << u"comment: ERP '%1', from the POS '%2'"_s.arg(comment, plan.comment);
        return true;
    }

    void lines(const OrderPlan& plan, const QVariant& document, QStringList& differences) {
        std::unique_ptr<db::Cursor> lines = erp_.erpDatabase.openCursor(
            u"select \"Eidos\", \"Posothta\", \"Timh\", \"fpa_\", \"order\", \"KvdikosEidoys\" from \"grammes\" "
            "where \"Aapar\"=? order by \"order\", \"Aa\""_s,
            {document});
        size_t index = 0;
        int stored = 0;
        while (lines->fetch()) {
            ++stored;
            if (index >= plan.lines.size()) continue;
            const PlannedLine& line = plan.lines[index++];
            const QString at = u"line %1 (item '%2')"_s.arg(line.position).arg(line.item.code);
            if (!sameKey(lines->value(0), line.item.recordNumber))
                differences << u"%1 item: ERP '%2', from the POS '%3'"_s.arg(at, lines->value(5).toString(),
                                                                             line.item.code);
            if (!sameNumber(lines->value(1), line.quantity))
                differences << u"%1 quantity: ERP %2, from the POS %3"_s.arg(at, number(lines->value(1)),
                                                                             number(line.quantity));
            if (!sameNumber(lines->value(2), line.netPrice()))
                differences << u"%1 net price: ERP %2, from the POS %3"_s.arg(at, number(lines->value(2)),
                                                                              number(line.netPrice()));
            if (!sameNumber(lines->value(3), line.vatPercent))
                differences << u"%1 VAT: ERP %2%, from the POS %3%"_s.arg(at, number(lines->value(3)),
                                                                          number(line.vatPercent));
            if (lines->value(4).toInt() != line.position)
                differences << u"%1 position: ERP %2"_s.arg(at, lines->value(4).toString());
        }
        if (size_t(stored) != plan.lines.size())
            differences << u"lines: %1 in the ERP, %2 from the POS"_s.arg(stored).arg(plan.lines.size());
    }

    // The stored totals against those the import computes from the stored lines; the datasets
    // are only edited in memory and the edit is cancelled.
    void totals(const QVariant& document, QStringList& differences) {
        for (const erp::TotalColumn& total : erp_.compareDocumentTotals(report_.documentType, document))
            if (!sameNumber(total.stored, total.computed))
                differences << u"total \"%1\": ERP %2, from the lines %3"_s.arg(total.column, number(total.stored),
                                                                                number(total.computed));
    }

    // Documents of the type dated in the range whose order is not among those read: extra when
    // the POS no longer has the order, different when the order is dated outside the range.
    void extraDocuments() {
        std::unique_ptr<db::Cursor> docs = erp_.erpDatabase.openCursor(
            u"select \"Sxetika\", \"Hmeromhnia\", \"synolo_\" from \"pvlhseis\" where \"Parastatiko\"=? and "
            "\"Hmeromhnia\" >= ? and \"Hmeromhnia\" < ? and \"Sxetika\" starting with '^' order by \"Hmeromhnia\""_s,
            {report_.documentType, startOf(report_.from), startOf(report_.to.addDays(1))});
        db::ReadQuery& byId = connector_.queries.orders;
        while (docs->fetch()) {
            const QString id = docs->value(0).toString().mid(1);
            if (seen_.contains(id)) continue;
            DayReconciliation& day = dayOf(docs->value(1).toDate());
            ++day.documents;
            day.erpTotal += docs->value(2).toDouble();
            bool isNumber = false;
            id.toLongLong(&isNumber);
            if (isNumber) byId.execute(u"select * from orders where ID=?"_s, {id});
            if (!isNumber || byId.eof()) {
                ++day.extra;
                add(day, id, Discrepancy::extra,
                    u"ERP document \"^%1\" of type %2 has no POS order"_s.arg(id).arg(report_.documentType));
            } else {
                ++day.different;
                add(day, id, Discrepancy::different,
                    u"date: ERP %1, the POS order is dated %2"_s.arg(shown(docs->value(1)),
                                                                     shown(byId.fieldByName(u"ORDERDATE"_s).value())));
            }
        }
    }

    Connector& connector_;
    const ConnectorEnvironment& env_;
    erp::ErpDatasets& erp_;
    HeldRows held_;
    ErpColumnSizes sizes_;
    QString currentRow_;
    ImportContext ctx_;
    db::ReadQuery itemQuery_;
    Reconciliation& report_;
    QSet<QString> seen_;
};

QString kindName(Discrepancy kind) {
    switch (kind) {
    case Discrepancy::missing: return u"missing"_s;
    case Discrepancy::different: return u"different"_s;
    case Discrepancy::extra: return u"extra"_s;
    }
    return {};
}

}  // namespace

Reconciliation reconcileOrders(Connector& connector, const QDate& from, const QDate& to) {
    // The comparison goes through the datasets a run writes through.
    if (connector.runInProgress())
        throw Error(u"A sync is in progress: verify once it has ended, so the comparison does not disturb it."_s);
    Reconciliation report;
    report.from = from;
    report.to = to;
    bool ok = false;
    report.documentType = connector.settings.ordersDocumentType.trimmed().toInt(&ok);
    if (!ok)
        throw Error(u"'%1' is not a whole number: correct \"Orders document ID\" (orders_doc in %2)."_s.arg(
            connector.settings.ordersDocumentType, ConnectorSettings::fileIn(connector.environment().dataFolder)));
    Reconciler(connector, report).run();
    return report;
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
    for (const DayReconciliation& day : days)
        text += u"%1 %2 %3 %4 %5 %6 %7 %8\n"_s.arg(day.day.toString(Qt::ISODate), -10)
                    .arg(day.orders, 7)
                    .arg(day.documents, 10)
                    .arg(day.missing, 8)
                    .arg(day.different, 10)
                    .arg(day.extra, 6)
                    .arg(money(day.posTotal), 12)
                    .arg(money(day.erpTotal), 12);
    if (matches()) return text + u"\nEvery order matches its ERP document.\n"_s;
    text += u"\n"_s;
    for (const OrderDiscrepancy& d : discrepancies)
        text += u"order %1 (%2) %3: %4\n"_s.arg(d.orderId, d.day.toString(Qt::ISODate), kindName(d.kind), d.detail);
    return text;
}

QJsonObject Reconciliation::toJson() const {
    QJsonArray dayRows;
    for (const DayReconciliation& day : days)
        dayRows.append(QJsonObject{{u"day"_s, day.day.toString(Qt::ISODate)},
                                   {u"orders"_s, day.orders},
                                   {u"documents"_s, day.documents},
                                   {u"missing"_s, day.missing},
                                   {u"different"_s, day.different},
                                   {u"extra"_s, day.extra},
                                   {u"pos_total"_s, day.posTotal},
                                   {u"erp_total"_s, day.erpTotal}});
    QJsonArray rows;
    for (const OrderDiscrepancy& d : discrepancies)
        rows.append(QJsonObject{{u"order"_s, d.orderId},
                                {u"day"_s, d.day.toString(Qt::ISODate)},
                                {u"kind"_s, kindName(d.kind)},
                                {u"detail"_s, d.detail}});
    return QJsonObject{{u"version"_s, 1},
                       {u"from"_s, from.toString(Qt::ISODate)},
                       {u"to"_s, to.toString(Qt::ISODate)},
                       {u"document_type"_s, documentType},
                       {u"matches"_s, matches()},
                       {u"days"_s, dayRows},
                       {u"differences"_s, rows}};
}

}  // namespace velka::sync
