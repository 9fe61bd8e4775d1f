/*
 * Compares the ERP document stored for a POS order with the one the order calls for and collects
 * the differences as texts, with field and line position. checkDocument hands an empty
 * DocumentCheck to a Checker, whose run() reads the documents by type and reference and stops
 * early when there is none or the first is an empty shell. Otherwise it compares the header, then
 * the lines, which alignLines pairs by item code before compareLine looks at their values, and the
 * totals last.
 */
#include "sync/document_check.h"

#include "sync/stored_values.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

QString number(double value) { return QString::number(value, 'g', 12); }

// A stored line with its numbers unpacked for comparing. Item, code and unit stay QVariant because
// null matters there: a null code pairs with nothing and a null unit is reported as "none".
struct ErpLine {
    QVariant item;  // "Eidos"
    QVariant code;  // "KvdikosEidoys"
    QString description;
    QVariant unit;
    double quantity = 0, netPrice = 0, vat = 0, discount = 0;
    int position = 0;
};

// Null numbers become 0 and a null description becomes empty text, so a stored null discount
// passes as no discount. The document's lines must have been read before.
std::vector<ErpLine> linesOf(const erp::StoredDocument& document) {
    std::vector<ErpLine> lines;
    for (const erp::StoredLine& line : document.lines)
        lines.push_back(ErpLine{line.item, line.code, line.description.toString(), line.unit, line.quantity.toDouble(),
                                line.netPrice.toDouble(), line.vat.toDouble(), line.discount.toDouble(),
                                line.position.toInt()});
    return lines;
}

// Pairs each expected line with an ERP line of its item code, keeping the order of both (the
// longest common subsequence of the codes), so that a line left out does not make every line
// after it differ. Each step holds an expected index, an ERP index, or both; -1 for none.
std::vector<std::pair<int, int>> alignLines(const std::vector<ExpectedLine>& expected,
                                            const std::vector<ErpLine>& erp) {
    const size_t n = expected.size(), m = erp.size();
    // An ERP line without a code equals no expected line, so it comes out as a line that is not in
    // the POS order.
    auto same = [&](size_t i, size_t j) { return !erp[j].code.isNull() && erp[j].code.toString() == expected[i].code; };
    std::vector<int> common((n + 1) * (m + 1), 0);  // common[i * (m + 1) + j]: of expected[i..] and erp[j..]
    auto at = [&](size_t i, size_t j) -> int& { return common[i * (m + 1) + j]; };
    // Filled from the ends backwards, since each cell needs the ones after it; the extra row and
    // column stay 0 and stand for an exhausted list.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    // The walk goes forward, skipping on the side that keeps more pairs possible. Expected A, B, C
    // against ERP A, C gives (0,0), (1,-1), (2,1): only B is missing. On a tie the expected line
    // is skipped first, so A, B against A, X reports B as missing and then X as one too many.
    std::vector<std::pair<int, int>> steps;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && same(i, j) && at(i, j) == at(i + 1, j + 1) + 1)
            steps.emplace_back(int(i++), int(j++));
        else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1)))
            steps.emplace_back(int(i++), -1);
        else
            steps.emplace_back(-1, int(j++));
    }
    return steps;
}

// Serves one comparison: it keeps references to the expected document, the lookups and the result,
// so it must not outlive them. Differences are appended in the order the checks run.
class Checker {
public:
    Checker(erp::ErpReads erp, int documentType, const ExpectedDocument& expected, ErpLookups& lookups,
            DocumentCheck& check)
        : erp_(erp), type_(documentType), expected_(expected), lookups_(lookups), check_(check) {}

    void run() {
        std::vector<erp::StoredDocument> documents = erp_.storedDocuments(type_, expected_.reference);
        if (documents.empty()) {
            missing();
            return;
        }
        // Only this first document is compared in detail; the others add to the count and to
        // erpTotal.
        erp::StoredDocument& first = documents.front();
        const QVariant customer = first.customer, customerCode = first.customerCode, date = first.date,
                       comment = first.comment;
        const Cents total = toCents(first.total.toDouble()), netTotal = toCents(first.netTotal.toDouble());
        check_.documents = int(documents.size());
        check_.erpTotal = total;
        for (size_t other = 1; other < documents.size(); ++other)
            check_.erpTotal += toCents(documents[other].total.toDouble());
        // Several documents for one order are a difference in themselves, and the comparison still
        // goes on with the first.
        if (check_.documents > 1)
            add(u"document"_s, u"%1 ERP documents \"%2\" of type %3 for one order (cancel all but one in the ERP)"_s
                                   .arg(check_.documents)
                                   .arg(expected_.reference)
                                   .arg(type_));

        // linesOf takes what is in first.lines, so the lines have to be read before it is called.
        erp_.readLines(first);
        const std::vector<ErpLine> lines = linesOf(first);
        // An empty shell gets one difference that sums it up, plus its missing items; comparing
        // header and totals as well would only repeat the same cause. An order that has no lines
        // itself does not count here and goes through the normal checks.
        if (customer.isNull() && lines.empty() && !expected_.lines.empty()) {
            add(u"document"_s,
                u"empty document: no customer, no lines and a total of %1 for a POS order of %2 "
                "with %3 lines%4 (run Sync docs)"_s.arg(centsText(total), centsText(expected_.total))
                    .arg(expected_.lines.size())
                    .arg(customerCause(u"; "_s)));
            missingItems();
            return;
        }
        header(customer, customerCode, date, comment);
        // One difference for the whole document instead of one per expected line. Items the ERP
        // lacks are still listed, because Sync products has to supply them.
        if (lines.empty() && !expected_.lines.empty()) {
            add(u"line"_s,
                u"lines: the ERP document has none, the POS order %1 (run Sync docs)"_s.arg(expected_.lines.size()));
            missingItems();
        } else {
            compareLines(lines);
        }
        // The total without VAT is looked at only when the totals with VAT agree, so one wrong
        // amount is not reported twice. It is skipped when a line's VAT rate is unknown and
        // netTotal is therefore empty.
        if (total != expected_.total)
            add(u"total"_s, u"total: ERP %1, POS %2"_s.arg(centsText(total), centsText(expected_.total)));
        else if (expected_.netTotal && netTotal != *expected_.netTotal)
            add(u"total"_s,
                u"total without VAT: ERP %1, expected %2"_s.arg(centsText(netTotal), centsText(*expected_.netTotal)));
    }

private:
    void add(const QString& field, const QString& detail, int line = 0) {
        check_.differences.push_back(DocumentDifference{field, line, detail});
    }

    // "; no ERP customer 'RC12'" when the order's customer is not in the ERP, else nothing.
    QString customerCause(const QString& separator) {
        return lookups_.hasCustomer(expected_.customerCode)
                   ? QString()
                   : separator + u"no ERP customer '%1'"_s.arg(expected_.customerCode);
    }

    // Puts everything known about the absence into one difference. A missing order date is named
    // alone, as it holds the order whatever else is wrong; otherwise a missing customer and
    // missing items are joined, and with neither the advice is just to run Sync docs.
    void missing() {
        QString detail = u"no ERP document \"%1\" of type %2"_s.arg(expected_.reference).arg(type_);
        if (!expected_.orderDate.isValid()) {
            detail += u": the POS order has no date, so Sync docs holds it (fill in ORDERDATE in the POS)"_s;
        } else {
            QStringList causes;
            if (!lookups_.hasCustomer(expected_.customerCode))
                causes << u"no ERP customer '%1'"_s.arg(expected_.customerCode);
            // Each code is named once, however many lines use it.
            QStringList items;
            for (const ExpectedLine& line : expected_.lines)
                if (!line.item && !items.contains(u"'%1'"_s.arg(line.code))) items << u"'%1'"_s.arg(line.code);
            if (!items.isEmpty()) causes << u"no ERP item %1 (run Sync products)"_s.arg(items.join(u", "_s));
            detail += causes.isEmpty() ? u" (run Sync docs)"_s : u": "_s + causes.join(u"; "_s);
        }
        add(u"document"_s, detail);
    }

    // The customer cases go from no record, through a record that matches no customer, to another
    // customer's code, so at most one of them is reported.
    void header(const QVariant& customer, const QVariant& customerCode, const QVariant& date, const QVariant& comment) {
        if (customer.isNull())
            add(u"customer"_s, u"customer: the ERP document has none, expected '%1'%2 (run Sync docs)"_s.arg(
                                   expected_.customerCode, customerCause(u"; "_s)));
        else if (customerCode.isNull())
            add(u"customer"_s, u"customer: ERP record %1, which no ERP customer has, expected '%2'%3"_s.arg(
                                   customer.toString(), expected_.customerCode, customerCause(u"; "_s)));
        else if (customerCode.toString() != expected_.customerCode)
            add(u"customer"_s, u"customer: ERP '%1', expected '%2'%3"_s.arg(
                                   customerCode.toString(), expected_.customerCode, customerCause(u"; "_s)));
        if (!expected_.orderDate.isValid()) {
            if (!date.isNull())
                add(u"date"_s,
                    u"date: ERP %1, the POS order has none (fill in ORDERDATE in the POS)"_s.arg(storedDateText(date)));
        } else if (date.isNull()) {
            add(u"date"_s, u"date: the ERP document has none, POS %1"_s.arg(storedDateText(expected_.orderDate)));
        } else if (!sameDate(date, expected_.orderDate)) {
            add(u"date"_s, u"date: ERP %1, POS %2"_s.arg(storedDateText(date), storedDateText(expected_.orderDate)));
        }
        // A null ERP comment counts as equal to an empty expected one.
        if (comment.toString() != expected_.comment)
            add(u"comment"_s, u"comment: ERP '%1', expected '%2'"_s.arg(comment.toString(), expected_.comment));
    }

    // Unlike missing(), this gives one difference per line even for a repeated code, because each
    // carries its own line position.
    void missingItems() {
        for (const ExpectedLine& line : expected_.lines)
            if (!line.item) itemMissing(line);
    }

    void itemMissing(const ExpectedLine& line) {
        add(u"item"_s, u"%1: no ERP item '%2' (run Sync products)"_s.arg(line.name(), line.code), line.position);
    }

    void compareLines(const std::vector<ErpLine>& lines) {
        for (const auto& [e, r] : alignLines(expected_.lines, lines)) {
            if (r < 0) {
                const ExpectedLine& line = expected_.lines[size_t(e)];
                // When the ERP lacks the item, that is reported instead of the missing line, since
                // the item has to exist first.
                if (!line.item)
                    itemMissing(line);
                else
                    add(u"line"_s,
                        u"%1: missing from the ERP document ('%2', %3 × %4; run Sync docs)"_s.arg(
                            line.name(), line.code, number(line.quantity), centsText(toCents(line.priceWithVat))),
                        line.position);
            } else if (e < 0) {
                // There is no expected line to refer to, so the difference carries the ERP line's
                // own position.
                const ErpLine& line = lines[size_t(r)];
                add(u"line"_s,
                    u"ERP line %1 ('%2', %3 × %4 without VAT): not in the POS order (run Sync docs)"_s.arg(
                        QString::number(line.position), line.code.toString(), number(line.quantity),
                        centsText(toCents(line.netPrice))),
                    line.position);
            } else {
                compareLine(expected_.lines[size_t(e)], lines[size_t(r)]);
            }
        }
    }

    // Both lines have the same item code, as alignLines pairs no others. Without an ERP item there
    // is no record, description or unit to compare with, but quantity, price, discount and
    // position are still checked.
    void compareLine(const ExpectedLine& e, const ErpLine& r) {
        const QString at = e.name();
        auto differs = [&](const QString& field, const QString& what, const QString& erp, const QString& expected) {
            add(field, u"%1 %2: ERP %3, expected %4"_s.arg(at, what, erp, expected), e.position);
        };
        if (!e.item) {
            itemMissing(e);
        } else {
            // The code can agree while the line points to another item record, so the record
            // number is compared too.
            if (!sameKey(r.item, e.item->recordNumber))
                differs(u"item"_s, u"item"_s, u"record "_s + r.item.toString(),
                        u"record %1 ('%2')"_s.arg(e.item->recordNumber.toString(), e.code));
            if (r.description != e.description)
                differs(u"description"_s, u"description"_s, u"'%1'"_s.arg(r.description), u"'%1'"_s.arg(e.description));
            if (!sameKey(r.unit, e.item->unit))
                differs(u"unit"_s, u"unit"_s, r.unit.isNull() ? u"none"_s : r.unit.toString(),
                        e.item->unit.isNull() ? u"none"_s : e.item->unit.toString());
        }
        if (!sameMeasure(r.quantity, e.quantity))
            differs(u"quantity"_s, u"quantity"_s, number(r.quantity), number(e.quantity));
        // The ERP keeps the price without VAT, so the line's own rate is added first: 10.00 at 24
        // gives 12.40. A wrong rate can therefore show up as a price difference as well as a VAT
        // one: at 13 the same line gives 11.30.
        const Cents erpPrice = toCents(r.netPrice * (100 + r.vat) / 100), posPrice = toCents(e.priceWithVat);
        if (erpPrice != posPrice) differs(u"price"_s, u"price with VAT"_s, centsText(erpPrice), centsText(posPrice));
        if (!sameMeasure(r.discount, 0)) differs(u"discount"_s, u"discount"_s, number(r.discount) + u'%', u"0%"_s);
        if (e.vatPercent && !sameMeasure(r.vat, *e.vatPercent))
            differs(u"vat"_s, u"VAT"_s, number(r.vat) + u'%', number(*e.vatPercent) + u'%');
        // Paired lines can still be numbered differently: if the second of three lines is missing
        // and the ERP numbered the rest 10 and 20, the last one is reported as 20, expected 30.
        if (r.position != e.position)
            differs(u"position"_s, u"position"_s, QString::number(r.position), QString::number(e.position));
    }

    erp::ErpReads erp_;
    int type_;
    const ExpectedDocument& expected_;
    ErpLookups& lookups_;
    DocumentCheck& check_;
};

}  // namespace

// The lookups belong to the caller and remember their answers, so passing the same object for many
// orders saves repeated customer queries.
DocumentCheck checkDocument(erp::ErpReads erp, int documentType, const ExpectedDocument& expected,
                            ErpLookups& lookups) {
    DocumentCheck check;
    Checker(erp, documentType, expected, lookups, check).run();
    return check;
}

}  // namespace velka::sync
