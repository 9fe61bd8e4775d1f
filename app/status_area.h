// The status area under the settings of the main window: per kind of run the last run (its
// time, outcome and counts) and the next timed run; which ERP and POS databases the connector
// is connected to, or in one line why not and which setting to correct; and a row of buttons
// ("History..." first; the row has room for more). It reads the run history file of the data
// folder read-only each time it is refreshed, so runs of other programs on the same folder
// (watch, a command) show too. Owned by its parent widget; never raises.
#pragma once

#include "app/database_links.h"
#include "history/run_status.h"

#include <QGroupBox>
#include <map>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velka::app {

struct StatusInputs {
    QString historyFile;                                 // velka_history.db of the data folder
    std::map<history::RunKind, QDateTime> nextTimedRun;  // kinds whose timer is on
    std::optional<DatabaseLinks> links;                  // none: the connections are not shown
    QString settingsFile;                                // velka.ini, named by the hints
    QString connectionProblem;                           // why the last activation did not connect
};

class StatusArea : public QGroupBox {
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);

    // Reads the history and shows what `inputs` say.
    void refresh(const StatusInputs& inputs);

    QLabel* docsLine;        // "Sync docs": last run, counts, next timed run
    QLabel* productsLine;    // the same for "Sync products"
    QLabel* connectionLine;  // ERP and POS databases, or why not connected
    QPushButton* historyButton;
    QPushButton* verifyButton;  // POS orders of yesterday and today against the ERP
    QPushButton* checksButton;  // the checks of the installation
    // "History...", "Verify..." and "Check installation...", left to right.
    QHBoxLayout* buttonRow;

    // The text of one kind's line: last run and its counts, then the next timed run.
    static QString kindText(const history::KindStatus& status, const QDateTime& nextRun);
    // "3 read, 1 created, 0 updated, 0 skipped, 0 incomplete" per import.
    static QString countsText(const std::vector<history::ImportCounts>& imports);
    static QString connectionText(const StatusInputs& inputs);
};

// Local time as the window shows it: "19:05:00" today, else "13/12 19:05".
QString shortTime(const QDateTime& time, const QDateTime& now);

}  // namespace velka::app
