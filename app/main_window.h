// The main window "QWT systens - OKTI SQL sync": the connector's settings as edits, the two
// minutes fields with their repeat timers, the buttons "Sync docs", "Sync products" and "Reset
// sync", and the wait panel the runs show (with the step, "n of m" and Cancel). Under them the
// status area (last and next runs, the databases, the run history), and where the desktop has a
// tray, the tray icon: closing the window while a timer is on then hides it to the tray.
//
// The window owns its controls (private: tests find them by object name), timers, tray icon and
// history window; its state is a WindowController. It works through a
// ConnectorLink and a Ui, both set by the program after the data module exists and both
// outliving the window. Handlers never raise: an error ends the handler and is shown as a
// message, except the error of a timed run, which goes to the status area, the history and a
// tray notification so that nobody has to click it away before the next tick.
#pragma once

#include "app/database_links.h"
#include "app/doctor_dialog.h"
#include "app/verify_dialog.h"
#include "app/window_controller.h"
#include "history/run_record.h"
#include "util/ui.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velka::app {

class ConnectorLink;
class HistoryWindow;
class SpinEdit;
class StatusArea;
class TrayIcon;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The settings, the buttons and the wait panel keep the classic window's client area; the
    // status area adds its height below it.
    static constexpr int clientWidth = 483;
    static constexpr int clientHeight = 295;
    static constexpr int statusHeight = 250;
    enum class Tray { whereAvailable, never };
    // The name of the dynamic property that holds a button's tag.
    static constexpr const char* tagProperty = "Tag";

    explicit MainWindow(Tray tray = Tray::whereAvailable, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Without a link the activation, the runs and the close do nothing.
    void setLink(ConnectorLink* link) { link_ = link; }
    void setUi(Ui* ui) { ui_ = ui; }
    // What the status area says about the databases; unset, it says nothing about them.
    void setDatabaseLinks(std::function<DatabaseLinks()> links) { links_ = std::move(links); }
    // A problem of the start-up that the user was told once (a folder without the ERP's files):
    // the status area keeps saying it, and activations that fail on it open no further box.
    void setStartupProblem(const QString& problem) { startupProblem_ = problem; }
    // What "Verify..." and "Check installation..." compute, on the window's connector; unset,
    // the buttons do nothing.
    struct TrustTools {
        VerifyDialog::Reconcile reconcile;
        DoctorDialog::Check check;
    };
    void setTrustTools(TrustTools tools) { trust_ = std::move(tools); }

    // The line edit of a window key of velka.ini (its text is used unchanged); null for a key
    // without one.
    QLineEdit* settingEdit(QStringView key) const;

    // Handlers.
    // On the first showing and on every activation: ERP defaults, window keys, SQL monitor,
    // connection keys, POS connection; a failed step ends it with a message.
    void activate();
    // Saves the window keys; nothing until an activation has loaded them.
    void saveSettings();
    // A sync button (or any object with its tag): tag 1 runs "Sync docs", any other "Sync products".
    void syncClicked(const QObject* button);
    void docsTimerTick();
    void productsTimerTick();

    // Which phase the window is in (starting, activating, idle, running, ...).
    WindowController::Phase phase() const { return state_.phase(); }

    // Reads the run history and the connections again into the status area.
    void refreshStatus();
    // Opens the history window (or brings it to the front).
    void showHistory();
    // Opens the installation's checks (a window of its own, brought to the front when open).
    void showInstallationChecks();
    HistoryWindow* historyWindow() const;

    // Ends the program in order: closes every open dialog of the program, asks a run in
    // progress to stop after its current row, saves the settings, closes the window and ends
    // the event loop. For Quit, SIGTERM and SIGINT, and the session's end.
    void orderlyClose();
    bool closing() const { return state_.closing(); }

    // The wait panel of a run, called by the Ui: shown with `caption` over the window, it starts
    // the next step of the run ("orders: 12 of 240"); each advance counts one row of it.
    void showWaitPanel(const QString& caption, int max, int position);
    void advanceWaitPanel();
    void hideWaitPanel();
    // Cancel was pressed, or the program is closing: the run stops after its current row.
    bool cancelRequested() const { return state_.cancelRequested(); }
    // A timer started the run in progress: its messages must not wait for a click.
    bool runIsUnattended() const { return state_.runIsUnattended(); }
    // A message of an unattended run: into the status area, the log and a tray notification.
    void reportUnattended(Ui::Icon icon, const QString& text);

Q_SIGNALS:
    // The window closed for good (not hidden to the tray).
    void closed();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    QWidget* buildSettingsGroups();
    QWidget* buildButtonBar();
    void buildHiddenSettings();
    void buildTray();
    void buildWaitPanel();
    void closeProgramDialogs();
    void setTrayState();
    void stepText();

    void queueActivation();
    void showSettings();
    void takeSettings();
    void resetSyncClicked();
    void docsMinutesChanged();
    void productsMinutesChanged();
    void showVerify();
    enum class Buttons { enabled, disabled };
    void setButtons(Buttons state);
    void showError(const QString& text);
    void armTimer(QTimer* timer, const SpinEdit* minutes);

    WindowController state_;

    // Minutes fields (spin range 0..30, any text kept) and their timers.
    SpinEdit* docsMinutes_ = nullptr;
    SpinEdit* productsMinutes_ = nullptr;
    QTimer* docsTimer_ = nullptr;
    QTimer* productsTimer_ = nullptr;
    // Loaded and saved, never shown.
    QCheckBox* syncImagesBox_ = nullptr;
    SpinEdit* minimumQuantity_ = nullptr;
    QLabel* minimumQuantityLabel_ = nullptr;

    QPushButton* syncDocsButton_ = nullptr;      // tag 1
    QPushButton* syncProductsButton_ = nullptr;  // tag 2
    QPushButton* resetSyncButton_ = nullptr;     // tag 0

    // The wait panel: its text is the caption; hidden until a run shows it.
    QLabel* waitPanel_ = nullptr;
    QFrame* waitFrame_ = nullptr;
    QProgressBar* waitBar_ = nullptr;
    QLabel* waitStep_ = nullptr;         // "orders: 12 of 240"
    QPushButton* waitCancel_ = nullptr;  // ends the run after the current order or row

    QWidget* settingsView_ = nullptr;  // everything of the classic window
    StatusArea* statusArea_ = nullptr;
    TrayIcon* tray_ = nullptr;  // null where the desktop has no tray

    // The control of each window key, by the key's name.
    std::map<QString, QWidget*> controls_;
    ConnectorLink* link_ = nullptr;
    Ui* ui_ = nullptr;

    QString connectionProblem_;
    QString startupProblem_;  // why the last activation did not connect, for the status area
    int step_ = -1;           // which step of the run the wait panel shows
    int stepRows_ = 0;
    int stepRow_ = 0;
    std::function<DatabaseLinks()> links_;
    QPointer<HistoryWindow> history_;
    TrustTools trust_;
    QPointer<VerifyDialog> verify_;
    QPointer<DoctorDialog> checks_;
    QTimer* statusTimer_ = nullptr;
    // What started the next run: a timer tick clicks the button, so the tick says so here.
    history::RunTrigger nextTrigger_ = history::RunTrigger::button;
};

}  // namespace velka::app
