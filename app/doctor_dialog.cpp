/*
 * Shows the result of an installation check as a table and a line of totals. The constructor
 * builds the widgets and fills them through runChecks, which the "Check again" button calls too,
 * so both ways give the same view.
 */
#include "app/doctor_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

QColor levelColour(sync::CheckLevel level) {
    switch (level) {
    case sync::CheckLevel::ok: return {0x2e, 0x7d, 0x32};
    case sync::CheckLevel::warn: return {0xb2, 0x6a, 0x00};
    case sync::CheckLevel::fail: return {0xc6, 0x28, 0x28};
    }
    // Reached by a value outside the three levels: an invalid colour.
    return {};
}

}  // namespace

DoctorDialog::DoctorDialog(Check check, QWidget* parent)
    : QDialog(parent), check_(std::move(check)), checks_(new QTableWidget(0, 4, this)), status_(new QLabel(this)) {
    setWindowTitle(u"Check installation"_s);
    checks_->setHorizontalHeaderLabels({u""_s, u"Check"_s, u"Found"_s, u"Fix"_s});
    checks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    checks_->setSelectionBehavior(QAbstractItemView::SelectRows);
    checks_->verticalHeader()->setVisible(false);
    checks_->horizontalHeader()->setStretchLastSection(true);
    checks_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* again = buttons->addButton(u"Check again"_s, QDialogButtonBox::ActionRole);
    connect(again, &QPushButton::clicked, this, &DoctorDialog::runChecks);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(checks_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    resize(900, 560);
    // Comes last because it fills checks_ and status_ and calls check_ on the spot: the
    // constructor returns only when the checks are done.
    runChecks();
}

void DoctorDialog::runChecks() {
    const sync::InstallationReport report = check_();
    // Sets the row count to this report's size, so a shorter second report leaves no old rows
    // behind. setItem below replaces and deletes the items of the rows that stay.
    checks_->setRowCount(int(report.checks.size()));
    int warnings = 0, failures = 0;
    for (int row = 0; row < int(report.checks.size()); ++row) {
        const sync::InstallationCheck& c = report.checks[size_t(row)];
        auto* level = new QTableWidgetItem(sync::levelName(c.level));
        level->setForeground(levelColour(c.level));
        QFont bold = level->font();
        bold.setBold(true);
        level->setFont(bold);
        checks_->setItem(row, 0, level);
        checks_->setItem(row, 1, new QTableWidgetItem(c.name));
        checks_->setItem(row, 2, new QTableWidgetItem(c.detail));
        checks_->setItem(row, 3, new QTableWidgetItem(c.fix));
        warnings += c.level == sync::CheckLevel::warn ? 1 : 0;
        failures += c.level == sync::CheckLevel::fail ? 1 : 0;
    }
    checks_->resizeColumnToContents(0);
    checks_->resizeColumnToContents(1);
    // Widths are settled before the row heights: the cells wrap, so the height a row needs depends
    // on how wide its columns are.
    checks_->setColumnWidth(2, 320);
    checks_->resizeRowsToContents();
    status_->setText(u"%1 checks: %2 failed, %3 warnings."_s.arg(report.checks.size()).arg(failures).arg(warnings));
}

}  // namespace velka::app
