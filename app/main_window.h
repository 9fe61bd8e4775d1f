// The main window "QWT systens - OKTI SQL sync": the connector's settings as edits, the two
// minutes fields with their repeat timers, the buttons "Sync docs", "Sync products" and "Reset
// sync", and the wait panel the runs show. The window owns its controls and timers; it works
// through a ConnectorLink and a Ui, both set by the program after the data module exists and
// both outliving the window. Handlers never raise: an error ends the handler and is shown as
// a message.
#pragma once

#include "history/run_record.h"

#include <QWidget>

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

class Tvelkaconnector : public QWidget {
    Q_OBJECT
public:
    static constexpr int clientWidth = 483;
    static constexpr int clientHeight = 295;
    // The name of the dynamic property that holds a button's tag.
    static constexpr const char* tagProperty = "Tag";

    explicit Tvelkaconnector(QWidget* parent = nullptr);
    ~Tvelkaconnector() override;

    // Without a link the activation, the runs and the close do nothing.
    void setLink(ConnectorLink* link) { link_ = link; }
    void setUi(Ui* ui) { ui_ = ui; }

    // Settings edits; their texts are used unchanged.
    QLineEdit* size_field;
    QLineEdit* color_field;
    QLineEdit* manufacturer_field;
    QLineEdit* material_field;
    QLineEdit* height1_field;
    QLineEdit* height2_field;
    QLineEdit* addons_munit;
    QLineEdit* products_munit;
    QLineEdit* ingredients_subcat;
    QLineEdit* orders_doc;
    QLineEdit* customers_id;
    QLineEdit* customers_prefix;
    QLineEdit* products_prefix;
    QLineEdit* ingredients_prefix;
    QLineEdit* included_prefix;

    // Minutes fields (spin range 0..30, any text kept) and their timers.
    SpinEdit* docs_time;
    SpinEdit* products_time;
    QTimer* docs_timer;
    QTimer* products_timer;

    // Loaded and saved, never shown.
    QCheckBox* sync_images;
    SpinEdit* minquantity;
    QLabel* minquantity_label;

    QPushButton* BitBtn1;  // "Sync docs", tag 1
    QPushButton* BitBtn3;  // "Sync products", tag 2
    QPushButton* BitBtn2;  // "Reset sync", tag 0

    // The wait panel: its text is the caption; hidden until a run shows it.
    QLabel* pw;
    QFrame* pwshape;
    QProgressBar* pb;

    // Handlers.
    // On the first showing and on every activation: ERP defaults, window keys, SQL monitor,
    // connection keys, POS connection; a failed step ends it with a message.
    void FormActivate();
    // Saves the window keys; nothing until an activation has loaded them.
    void FormClose();
    void BitBtn1Click(QObject* Sender);
    void BitBtn2Click();
    void docs_timeChange();
    void products_timeChange();
    void docs_timerTimer();
    void products_timerTimer();

    // True while a run started by this window is in progress.
    bool runInProgress() const { return running_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    QWidget* buildSettingsGroups();
    QWidget* buildButtonBar();
    void buildWaitPanel();

    void queueActivation();
    void showSettings();
    void takeSettings();
    void setButtonsEnabled(bool enabled);
    void showError(const QString& text);
    void armTimer(QTimer* timer, const SpinEdit* minutes);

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
