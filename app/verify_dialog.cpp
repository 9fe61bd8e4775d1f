/*
 * Lets the user choose a range of days, has the comparison made by the function passed in, and
 * lays its result out in two tables with a status line between them. Construction builds the
 * widgets and ends in the first verify(); the button runs the same method again. verify() empties
 * the tables, checks the range and hands the report to show(), which fills them. The call is
 * direct, so the dialog does not respond until the comparison returns.
 */
#include "app/verify_dialog.h"

#include "util/errors.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

QTableWidget* table(const QStringList& headers, QWidget* parent) {
    auto* widget = new QTableWidget(0, int(headers.size()), parent);
    widget->setHorizontalHeaderLabels(headers);
    widget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget->setSelectionBehavior(QAbstractItemView::SelectRows);
    widget->verticalHeader()->setVisible(false);
    widget->horizontalHeader()->setStretchLastSection(true);
    return widget;
}

// The row must exist already: the table takes ownership of the item only for a cell inside its row
// and column counts, so callers set the row count first.
void setCell(QTableWidget* widget, int row, int column, const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widget->setItem(row, column, item);
}

QString kindText(sync::Discrepancy kind) {
    switch (kind) {
    case sync::Discrepancy::missing: return u"missing"_s;
    case sync::Discrepancy::different: return u"different"_s;
    case sync::Discrepancy::extra: return u"extra"_s;
    }
    return {};
}

}  // namespace

VerifyDialog::VerifyDialog(Reconcile reconcile, const QDate& today, QWidget* parent)
    : QDialog(parent),
      reconcile_(std::move(reconcile)),
      from_(new QDateEdit(today.addDays(-1), this)),
      to_(new QDateEdit(today, this)),
      days_(table({u"Day"_s, u"Orders"_s, u"Documents"_s, u"Missing"_s, u"Different"_s, u"Extra"_s, u"POS total"_s,
                   u"ERP total"_s},
                  this)),
      differences_(table({u"Order"_s, u"Day"_s, u"Kind"_s, u"What differs"_s}, this)),
      status_(new QLabel(this)) {
    setWindowTitle(u"Verify"_s);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    auto* again = new QPushButton(u"Verify"_s, this);
    connect(again, &QPushButton::clicked, this, &VerifyDialog::verify);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(u"From"_s, this));
    range->addWidget(from_);
    range->addWidget(new QLabel(u"to"_s, this));
    range->addWidget(to_);
    range->addWidget(again);
    range->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    // The stretch factors give the differences twice the share of spare height that the days get.
    layout->addWidget(days_, 1);
    layout->addWidget(status_);
    layout->addWidget(differences_, 2);
    layout->addWidget(buttons);
    resize(820, 520);
    // Comes last because it uses the date fields, both tables and the status label. `reconcile`
    // must therefore be callable during construction.
    verify();
}

void VerifyDialog::verify() {
    // Emptied before anything can fail, so that a refused range or a failed comparison does not
    // leave the rows of an earlier range under the new message.
    days_->setRowCount(0);
    differences_->setRowCount(0);
    if (from_->date() > to_->date()) {
        status_->setText(u"The first day is after the last: choose a range of days."_s);
        return;
    }
    try {
        show(reconcile_(from_->date(), to_->date()));
    } catch (const velka::Error& e) {
        status_->setText(u"The comparison could not be made: %1"_s.arg(e.message()));
    }
}

// Having this name, it hides the inherited show() for calls made through a VerifyDialog.
void VerifyDialog::show(const sync::Reconciliation& report) {
    std::vector<sync::DayReconciliation> rows = report.days;
    // The undated group is kept apart from the days in the report; it becomes the last row, and
    // only when it holds an order or a document.
    if (report.undated.orders > 0 || report.undated.documents > 0) rows.push_back(report.undated);
    days_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const sync::DayReconciliation& day = rows[size_t(row)];
        setCell(days_, row, 0, day.day.isNull() ? u"undated"_s : day.day.toString(Qt::ISODate));
        // In the order of the headers: entry i goes to column i + 1, so `missing`, entry 2, lands
        // in column 3. A new count needs its header, its place here and the loop's limit changed
        // together.
        const int counts[] = {day.orders, day.documents, day.missing, day.different, day.extra};
        for (int i = 0; i < 5; ++i) setCell(days_, row, i + 1, QString::number(counts[i]), true);
        setCell(days_, row, 6, sync::centsText(day.posTotal), true);
        setCell(days_, row, 7, sync::centsText(day.erpTotal), true);
    }
    days_->resizeColumnsToContents();
    differences_->setRowCount(int(report.discrepancies.size()));
    for (int row = 0; row < int(report.discrepancies.size()); ++row) {
        const sync::OrderDiscrepancy& d = report.discrepancies[size_t(row)];
        setCell(differences_, row, 0, d.orderId, true);
        setCell(differences_, row, 1, d.day.isNull() ? u"undated"_s : d.day.toString(Qt::ISODate));
        setCell(differences_, row, 2, kindText(d.kind));
        setCell(differences_, row, 3, d.detail);
    }
    differences_->resizeColumnsToContents();
    status_->setText(report.matches()
                         ? u"Every order matches its ERP document."_s
                         : u"%1 differences: the ERP does not hold every POS order as the POS calls for."_s.arg(
                               report.discrepancies.size()));
}

}  // namespace velka::app
