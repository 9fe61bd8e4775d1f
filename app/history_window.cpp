/*
 * Lists the recorded runs and shows the text of the chosen one. refresh reads the history file
 * into runs_ and builds a list item per run that carries the run's id; choosing an item leads
 * through showChosen, which finds the run by that id in runs_. List and runs_ therefore have to be
 * refilled together.
 */
#include "app/history_window.h"

#include "history/run_description.h"
#include "history/run_history.h"
#include "sync/run_recorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

// The most runs a refresh asks the history for; older ones stay in the file but are not listed.
constexpr int shownRuns = 200;

}  // namespace

HistoryWindow::HistoryWindow(QString historyFile, QWidget* parent)
    : QDialog(parent), historyFile_(std::move(historyFile)) {
    setObjectName(u"history_window"_s);
    setWindowTitle(u"Run history"_s);
    setModal(false);

    runList = new QTreeWidget(this);
    runList->setObjectName(u"run_list"_s);
    runList->setRootIsDecorated(false);
    runList->setUniformRowHeights(true);
    runList->setHeaderLabels({u"Started"_s, u"Run"_s, u"Started by"_s, u"Outcome"_s, u"Duration"_s});
    runList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    detail = new QPlainTextEdit(this);
    detail->setObjectName(u"run_detail"_s);
    detail->setReadOnly(true);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(runList);
    split->addWidget(detail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(this);
    copyButton = buttons->addButton(u"Copy"_s, QDialogButtonBox::ActionRole);
    copyButton->setObjectName(u"copy_button"_s);
    QPushButton* refreshButton = buttons->addButton(u"Refresh"_s, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(split, 1);
    column->addWidget(buttons);

    // Connected before the first refresh below, so choosing an item there already fills the detail
    // pane.
    connect(runList, &QTreeWidget::currentItemChanged, this, [this] { showChosen(); });
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(detail->toPlainText()); });
    connect(refreshButton, &QPushButton::clicked, this, &HistoryWindow::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    resize(640, 420);
    refresh();
}

QString HistoryWindow::detailText(const history::RunRecord& run) {
    return history::runDetailText(run, sync::runTitle(run.kind));
}

void HistoryWindow::refresh() {
    // The id is taken before the list is emptied, as the item holding it is deleted then. -1
    // stands for no choice.
    const qint64 chosen = runList->currentItem() ? runList->currentItem()->data(0, Qt::UserRole).toLongLong() : -1;
    runList->clear();
    runs_.clear();
    QString problem;
    try {
        // A missing file is no error: runs_ stays empty and the pane says that nothing is recorded
        // yet.
        if (QFileInfo::exists(historyFile_)) {
            const history::RunHistory history(historyFile_, history::RunHistory::Access::readOnly);
            runs_ = history.runs({.last = shownRuns});
        }
    } catch (const velka::Error& e) {
        problem = e.message();
    }
    const QIcon failedIcon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    QTreeWidgetItem* current = nullptr;
    for (const history::RunRecord& run : runs_) {
        auto* item =
            new QTreeWidgetItem(runList, {history::localTimeText(run.started), sync::runTitle(run.kind),
                                          nameOf(run.trigger), nameOf(run.outcome), history::durationText(run)});
        item->setData(0, Qt::UserRole, run.id);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        if (run.isProblem()) {
            item->setIcon(3, failedIcon);
            for (int column = 0; column < item->columnCount(); ++column)
                item->setForeground(column, QColor(0xb0, 0, 0));
        }
        if (run.id == chosen) current = item;
    }
    // If the chosen run is no longer listed, or none was chosen, the top row is taken. With run 57
    // chosen before, the selection returns to 57 while it is among the runs read, otherwise it
    // moves to the top.
    if (!current && runList->topLevelItemCount() > 0) current = runList->topLevelItem(0);
    // Making the item current fires showChosen, which searches runs_; runs_ has to be filled by
    // now.
    if (current) runList->setCurrentItem(current);
    // After a failed read the list is empty and no choice fills the pane, so the message is
    // written here directly.
    if (!problem.isEmpty())
        detail->setPlainText(u"The run history cannot be read: "_s + problem);
    else if (runs_.empty())
        detail->setPlainText(u"No runs recorded yet in %1."_s.arg(historyFile_));
}

void HistoryWindow::showChosen() {
    const QTreeWidgetItem* item = runList->currentItem();
    // There may be no current item, as when the list is emptied; the pane then keeps its text.
    if (!item) return;
    const qint64 id = item->data(0, Qt::UserRole).toLongLong();
    for (const history::RunRecord& run : runs_)
        if (run.id == id) detail->setPlainText(detailText(run));
}

}  // namespace velka::app
