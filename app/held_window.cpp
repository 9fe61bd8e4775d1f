/*
 * Lists the held POS rows with what to correct in them. The constructor builds an empty list and
 * calls refresh, which the Refresh button repeats; the file is read anew each time and no rows are
 * kept between reads.
 */
#include "app/held_window.h"

#include "history/held_list.h"
#include "util/errors.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

HeldWindow::HeldWindow(QString dataFolder, QWidget* parent) : QDialog(parent), dataFolder_(std::move(dataFolder)) {
    setObjectName(u"held_window"_s);
    setWindowTitle(u"Held rows"_s);
    setModal(false);

    summary = new QLabel(this);
    summary->setObjectName(u"held_summary"_s);
    summary->setWordWrap(true);
    rowList = new QTreeWidget(this);
    rowList->setObjectName(u"held_list"_s);
    rowList->setRootIsDecorated(false);
    rowList->setHeaderLabels({u"Table"_s, u"ID"_s, u"Held since"_s, u"Field"_s, u"Reason"_s});
    rowList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rowList->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* refreshButton = buttons->addButton(u"Refresh"_s, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(summary);
    column->addWidget(rowList, 1);
    column->addWidget(buttons);
    connect(refreshButton, &QPushButton::clicked, this, &HeldWindow::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    resize(720, 360);
    refresh();
}

void HeldWindow::refresh() {
    // Emptied before the file is read: if reading fails, the window shows the reason above an
    // empty list, not above rows of an earlier read.
    rowList->clear();
    std::vector<history::WaitingRow> rows;
    try {
        rows = history::waitingRows(dataFolder_);
    } catch (const velka::Error& e) {
        summary->setText(e.message());
        return;
    }
    for (const history::WaitingRow& row : rows) {
        const QString since = row.since.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
        // A row without problems still gets a line, with field and reason empty, so it is not lost
        // from the list.
        if (row.problems.empty()) new QTreeWidgetItem(rowList, {row.table, row.id, since, QString(), QString()});
        for (const history::HeldProblem& p : row.problems)
            new QTreeWidgetItem(rowList, {row.table, row.id, since, p.field, p.reason});
    }
    // Counts rows, not lines: one row with three problems fills three lines and is counted once.
    summary->setText(rows.empty() ? u"No POS rows are held."_s
                                  : u"%1 POS row(s) held back. Correct each in the POS as its reason says: the next "
                                    "run of its kind imports it."_s.arg(static_cast<qsizetype>(rows.size())));
}

}  // namespace velka::app
