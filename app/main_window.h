// The main window "QWT systens - OKTI SQL sync": the connector's settings as edits, the two
// minutes fields with their repeat timers, the buttons "Sync docs", "Sync products" and "Reset
// sync", and the wait panel the runs show. The window owns its controls and timers; it works
// through a ConnectorLink and a Ui, both set by the program after the data module exists and
// both outliving the window. Handlers never raise: an error ends the handler and is shown as
// a message.
#pragma once

#include "history/run_record.h"

#include <QWidget>
#include <map>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velka {
class Ui;
}

namespace velka::app {

class ConnectorLink;
class SpinEdit;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int clientWidth = 483;
    static constexpr int clientHeight = 295;
    // The name of the dynamic property that holds a button's tag.
    static constexpr const char* tagProperty = "Tag";

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Without a link the activation, the runs and the close do nothing.
    void setLink(ConnectorLink* link) { link_ = link; }
    void setUi(Ui* ui) { ui_ = ui; }

    // The line edit of a window key of velka.ini (its text is used unchanged); null for a key
    // without one.
    QLineEdit* settingEdit(QStringView key) const;

    // Minutes fields (spin range 0..30, any text kept) and their timers.
    SpinEdit* docsMinutes = nullptr;
    SpinEdit* productsMinutes = nullptr;
    QTimer* docsTimer = nullptr;
    QTimer* productsTimer = nullptr;

    // Loaded and saved, never shown.
    QCheckBox* syncImagesBox = nullptr;
    SpinEdit* minimumQuantity = nullptr;
    QLabel* minimumQuantityLabel = nullptr;

    QPushButton* syncDocsButton = nullptr;      // tag 1
    QPushButton* syncProductsButton = nullptr;  // tag 2
    QPushButton* resetSyncButton = nullptr;     // tag 0

    // The wait panel: its text is the caption; hidden until a run shows it.
    QLabel* waitPanel = nullptr;
    QFrame* waitFrame = nullptr;
    QProgressBar* waitBar = nullptr;

    // Handlers.
    // On the first showing and on every activation: ERP defaults, window keys, SQL monitor,
    // connection keys, POS connection; a failed step ends it with a message.
    void activate();
    // Saves the window keys; nothing until an activation has loaded them.
    void saveSettings();
    // A sync button (or any object with its tag): tag 1 runs "Sync docs", any other "Sync products".
    void syncClicked(const QObject* button);
    void resetSyncClicked();
    void docsMinutesChanged();
    void productsMinutesChanged();
    void docsTimerTick();
    void productsTimerTick();

    // True while a run started by this window is in progress.
    bool runInProgress() const { return running_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    QWidget* buildSettingsGroups();
    QWidget* buildButtonBar();
    void buildHiddenSettings();
    void buildWaitPanel();

    void queueActivation();
    void showSettings();
    void takeSettings();
    enum class Buttons { enabled, disabled };
    void setButtons(Buttons state);
    void showError(const QString& text);
    void armTimer(QTimer* timer, const SpinEdit* minutes);

    // The control of each window key, by the key's name.
    std::map<QString, QWidget*> controls_;
    ConnectorLink* link_ = nullptr;
    Ui* ui_ = nullptr;

    bool shownOnce_ = false;
    bool active_ = false;         // the window counts as the active one
    bool settingsShown_ = false;  // an activation has loaded the window keys
    bool activating_ = false;     // an activation is running (its dialogs included)
    bool activationQueued_ = false;
    bool skipNextActivation_ = false;  // the return from the activation's own error message
    bool activationAfterRun_ = false;  // the window was activated during a run
    bool running_ = false;
    bool closeAfterRun_ = false;
    // What started the next run: a timer tick clicks the button, so the tick says so here.
    history::RunTrigger nextTrigger_ = history::RunTrigger::button;
};

}  // namespace velka::app
