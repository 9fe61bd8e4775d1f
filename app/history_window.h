// The run history of the data folder as a window: the last runs newest first with their kind,
// trigger, outcome and duration (failed and never-ended runs marked in red), and for the chosen
// run its counts, the reasons rows were skipped or imported incompletely and its error, with a
// button that copies that text. Opened from the status area; not modal. Reads the history file
// read-only on each refresh; a file that cannot be read is said in the detail pane.
#pragma once

#include "history/run_record.h"

#include <QDialog>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace velka::app {

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    HistoryWindow(QString historyFile, QWidget* parent = nullptr);

    // Reads the last runs again; keeps the chosen run when it is still listed.
    void refresh();

    // The detail text of one run, as the Copy button copies it.
    static QString detailText(const history::RunRecord& run);

    QTreeWidget* runList;
    QPlainTextEdit* detail;
    QPushButton* copyButton;

private:
    void showChosen();

    QString historyFile_;
    std::vector<history::RunRecord> runs_;
};

}  // namespace velka::app
