// The status area under the settings of the main window: a banner while a kind of run is
// failing, stale or has rows held; per kind of run the last run (its time, outcome and counts)
// and the next timed run; which ERP and POS databases the connector
// is connected to, or in one line why not and which setting to correct; and a row of buttons
// ("History...", "Held..." first; the row has room for more). It reads the run history file of the data
// folder read-only each time it is refreshed, so runs of other programs on the same folder
// (watch, a command) show too. Owned by its parent widget; never raises.
#pragma once

#include "app/database_links.h"
#include "history/run_status.h"

#include <QGroupBox>
#include <map>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velka::monitor {
class MonitorScope;
struct StateChange;
}  // namespace velka::monitor

namespace velka::app {

class HeldWindow;

struct StatusInputs {
    QString historyFile;                                 // velka_history.db of the data folder (beside velka_held.json)
    std::map<history::RunKind, QDateTime> nextTimedRun;  // kinds whose timer is on
    std::optional<DatabaseLinks> links;                  // none: the connections are not shown
    QString settingsFile;                                // velka.ini, named by the hints
    QString connectionProblem;                           // why the last activation did not connect
};

class StatusArea : public QGroupBox {
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);
    ~StatusArea() override;

    // Reads the history and shows what `inputs` say.
    void refresh(const StatusInputs& inputs);

    QLabel* banner;          // what needs a person, in red, beside the buttons (the reasons in its
                             // tool tip); hidden when every kind is well
    QLabel* docsLine;        // "Sync docs": last run, counts, next timed run
    QLabel* productsLine;    // the same for "Sync products"
    QLabel* connectionLine;  // ERP and POS databases, or why not connected
    QPushButton* historyButton;
    QPushButton* heldButton;    // the held rows ("Held (3)..." while rows are held)
    QPushButton* verifyButton;  // POS orders of yesterday and today against the ERP
    QPushButton* checksButton;  // the checks of the installation
    // "History...", "Held...", "Verify..." and "Check installation...", left to right.
    QHBoxLayout* buttonRow;

    // The text of one kind's line: last run and its counts, then the next timed run.
    static QString kindText(const history::KindStatus& status, const QDateTime& nextRun);
    // "3 read, 1 created, 0 updated, 0 unchanged, 0 skipped, 0 incomplete, 0 held" per import.
    static QString countsText(const std::vector<history::ImportCounts>& imports);
    // The banner's text for these kinds ("Sync docs failing · Sync products held (3)"); empty
    // when none needs a person. bannerDetail: the reason of each, a line per kind.
    static QString bannerText(const std::vector<history::KindStatus>& kinds);
    static QString bannerDetail(const std::vector<history::KindStatus>& kinds);

Q_SIGNALS:
    // A kind of run changed state in a way that is alerted (entered failing, stale or held, or
    // recovered): for the tray's notification. `problem` is false for a recovery.
    void alerted(const QString& title, const QString& text, bool problem);

public:
    // The held rows' window, made at the first click of heldButton.
    HeldWindow* heldWindow() const { return heldWindow_; }
    static QString connectionText(const StatusInputs& inputs);

private:
    void showHeld();

    QString dataFolder_;
    HeldWindow* heldWindow_ = nullptr;
    // The alerts, pings and metrics of the window's runs (and of the states judged at each refresh).
    std::unique_ptr<monitor::MonitorScope> monitoring_;
};

// Local time as the window shows it: "19:05:00" today, else "13/12 19:05".
QString shortTime(const QDateTime& time, const QDateTime& now);

}  // namespace velka::app
