/*
 * Shows the connector's settings, starts its runs from buttons, timers and the tray, and reports
 * how they end. The controls are made from the table of setting keys and kept by key name in
 * controls_; an activation fills them from the settings, and a run or a close takes their texts
 * back. Runs work on the window's own thread and let events through meanwhile, so state_ is asked
 * whether a click, tick, close or activation may go ahead. The link, the message functions and the
 * tools are set from outside, and the handlers test for them first.
 */
#include "app/main_window.h"

#include "app/connector_link.h"
#include "app/history_window.h"
#include "app/qt_ui.h"
#include "app/spin_edit.h"
#include "app/status_area.h"
#include "app/tray_icon.h"
#include "app/wait_panel.h"
#include "history/run_history.h"
#include "sync/connector_settings.h"
#include "sync/run_recorder.h"
#include "util/errors.h"
#include "util/ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `body`; an error it raises is shown through `show` and ends it. Returns false then.
template <typename Body, typename Show>
bool guarded(Body body, Show show) {
    // The body stops at its first error and what it did until then stays done. An exception of
    // neither type passes through to the caller.
    try {
        body();
        return true;
    } catch (const velka::Error& e) {
        show(e.message());
    } catch (const std::exception& e) {
        show(QString::fromUtf8(e.what()));
    }
    return false;
}

SpinEdit* newMinutes(const QString& name, QWidget* parent) {
    auto* spin = new SpinEdit(0, 30, parent);
    spin->setObjectName(name);
    spin->setToolTip(u"Minutes"_s);
    return spin;
}

}  // namespace

// CustomizeWindowHint drops the default title bar buttons, so just the ones listed appear. There
// is no maximize button, which suits the fixed size set below.
MainWindow::MainWindow(Tray tray, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"velkaconnector"_s);
    setWindowTitle(u"QWT systens - OKTI SQL sync"_s);
    QFont font = this->font();
    font.setFamilies({u"Tahoma"_s, font.family()});
    font.setPointSize(8);
    setFont(font);

    buildControls();
    setFixedSize(clientWidth, clientHeight + statusHeight);
    // Without a tray tray_ stays unset. The code outside buildTray tests it before use, and
    // closing the window then ends the program even with a timer on.
    if (tray == Tray::whereAvailable && QSystemTrayIcon::isSystemTrayAvailable()) buildTray();

    // Every dialog of the program that closes is seen here: the activation that follows it
    // reloads the settings, while a return from another application does not.
    qApp->installEventFilter(this);
    // The status also has to move on when nothing happens in the window: the times of the next
    // runs and the contents of the files are looked up again every 30 seconds.
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(30000);
    connect(statusTimer_, &QTimer::timeout, this, &MainWindow::refreshStatus);
    statusTimer_->start();
}

// The history window is created without a parent, so Qt does not delete it along with this window.
// The filter goes first, so that no event of the history window's end reaches this object while it
// is being destroyed.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    delete history_;
}

void MainWindow::buildControls() {
    settingsView_ = new QWidget(this);
    settingsView_->setObjectName(u"settings_view"_s);
    settingsView_->setFixedSize(clientWidth, clientHeight);
    auto* inner = new QVBoxLayout(settingsView_);
    inner->setContentsMargins(8, 6, 8, 8);
    inner->setSpacing(6);
    inner->addWidget(buildSettingsGroups(), 1);
    inner->addWidget(buildButtonBar());

    statusArea_ = new StatusArea(this);
    // The 8 pixels taken off are the bottom margin of the layout below, so that area and margin
    // together fill statusHeight.
    statusArea_->setFixedHeight(statusHeight - 8);
    connect(statusArea_->historyButton, &QPushButton::clicked, this, &MainWindow::showHistory);
    connect(statusArea_->verifyButton, &QPushButton::clicked, this, &MainWindow::showVerify);
    connect(statusArea_->checksButton, &QPushButton::clicked, this, &MainWindow::showInstallationChecks);
    // A kind of run that starts failing, turns stale, holds rows or works again: a notification.
    connect(statusArea_, &StatusArea::alerted, this, [this](const QString& title, const QString& text, bool problem) {
        if (tray_) tray_->notify(title, text, problem ? TrayIcon::State::failed : TrayIcon::State::idle);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(settingsView_);
    auto* statusMargin = new QVBoxLayout;
    statusMargin->setContentsMargins(8, 0, 8, 8);
    statusMargin->addWidget(statusArea_);
    outer->addLayout(statusMargin, 1);
    buildHiddenSettings();

    // Both timers are created stopped. They start when armTimer finds an interval in the minutes
    // text, which first happens when an activation shows the settings.
    docsTimer_ = new QTimer(this);
    docsTimer_->setObjectName(u"docs_timer"_s);
    productsTimer_ = new QTimer(this);
    productsTimer_->setObjectName(u"products_timer"_s);

    // Connected once the timers and the fields exist, because the change handlers use both without
    // a test. The settings table therefore needs a key for each of the three fields.
    connect(docsMinutes_, &SpinEdit::textChanged, this, &MainWindow::docsMinutesChanged);
    connect(productsMinutes_, &SpinEdit::textChanged, this, &MainWindow::productsMinutesChanged);
    connect(minimumQuantity_, &SpinEdit::textChanged, this, &MainWindow::productsMinutesChanged);
    connect(docsTimer_, &QTimer::timeout, this, &MainWindow::docsTimerTick);
    connect(productsTimer_, &QTimer::timeout, this, &MainWindow::productsTimerTick);
    connect(syncDocsButton_, &QPushButton::clicked, this, [this] { syncClicked(syncDocsButton_); });
    connect(syncProductsButton_, &QPushButton::clicked, this, [this] { syncClicked(syncProductsButton_); });
    connect(resetSyncButton_, &QPushButton::clicked, this, &MainWindow::resetSyncClicked);

    buildWaitPanel();
}

QWidget* MainWindow::buildSettingsGroups() {
    auto* area = new QWidget(settingsView_);
    auto* columns = new QHBoxLayout(area);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(8);

    auto newGroup = [area](const QString& title) {
        auto* group = new QGroupBox(title, area);
        auto* form = new QFormLayout(group);
        form->setContentsMargins(8, 6, 8, 6);
        form->setVerticalSpacing(5);
        form->setHorizontalSpacing(8);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return std::pair{group, form};
    };
    auto [items, itemForm] = newGroup(u"Item fields and units"_s);
    auto [codes, codeForm] = newGroup(u"Documents and codes"_s);

    // One pass over the table fills both groups, so the fields stand in the table's order within
    // their group. Keys with other kinds of control are skipped here and are picked up by
    // buildButtonBar and buildHiddenSettings.
    for (const sync::SettingKey& key : sync::settingKeys()) {
        if (key.control != sync::SettingControl::itemEdit && key.control != sync::SettingControl::codeEdit) continue;
        const bool itemField = key.control == sync::SettingControl::itemEdit;
        QGroupBox* group = itemField ? items : codes;
        auto* edit = new QLineEdit(group);
        edit->setObjectName(key.name.toString());
        auto* caption = new QLabel(key.label.toString(), group);
        caption->setObjectName(key.name.toString() + u"_label"_s);
        caption->setBuddy(edit);
        (itemField ? itemForm : codeForm)->addRow(caption, edit);
        // The key's name is the link between a control and its setting: showSettings and
        // takeSettings look the control up under it.
        controls_[key.name.toString()] = edit;
    }

    // Item names are long Greek words; the code column holds short numbers and prefixes.
    columns->addWidget(items, 30);
    columns->addWidget(codes, 20);
    return area;
}

QWidget* MainWindow::buildButtonBar() {
    auto* bar = new QWidget(settingsView_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    auto newButton = [bar](const QString& name, const QString& caption, int tag, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(bar->style()->standardIcon(icon), caption, bar);
        button->setObjectName(name);
        // The tag tells syncClicked which run is meant: 1 is the documents run, anything else the
        // products run. The reset button has a handler of its own and does not use its tag.
        button->setProperty(tagProperty, tag);
        button->setAutoDefault(false);
        return button;
    };
    // The minutes field of `control` with its caption, as the table of keys names them.
    auto addMinutes = [this, bar, row](sync::SettingControl control) {
        for (const sync::SettingKey& key : sync::settingKeys()) {
            // The first key with this control is used and ends the search.
            if (key.control != control) continue;
            SpinEdit* spin = newMinutes(key.name.toString(), bar);
            auto* label = new QLabel(key.label.toString(), bar);
            label->setBuddy(spin);
            row->addWidget(spin);
            row->addWidget(label);
            controls_[key.name.toString()] = spin;
            return spin;
        }
        // No key has this control. The caller would store null, while the timer code expects a
        // field, so the table must hold a key for both minutes controls.
        return static_cast<SpinEdit*>(nullptr);
    };

    // Object names say what the control is: style sheets and tests address them.
    syncDocsButton_ = newButton(u"sync_docs_button"_s, u"Sync docs"_s, 1, QStyle::SP_BrowserReload);
    row->addWidget(syncDocsButton_);
    docsMinutes_ = addMinutes(sync::SettingControl::docsMinutes);
    row->addSpacing(10);
    syncProductsButton_ = newButton(u"sync_products_button"_s, u"Sync products"_s, 2, QStyle::SP_BrowserReload);
    row->addWidget(syncProductsButton_);
    productsMinutes_ = addMinutes(sync::SettingControl::productsMinutes);
    row->addStretch(1);
    resetSyncButton_ = newButton(u"reset_sync_button"_s, u"Reset sync"_s, 0, QStyle::SP_DialogResetButton);
    row->addWidget(resetSyncButton_);
    return bar;
}

void MainWindow::buildHiddenSettings() {
    // The hidden settings sit outside the layout: loaded and saved, never shown.
    for (const sync::SettingKey& key : sync::settingKeys()) {
        if (key.control == sync::SettingControl::hiddenCheckBox) {
            syncImagesBox_ = new QCheckBox(key.label.toString(), this);
            syncImagesBox_->setObjectName(key.name.toString());
            // Hidden explicitly: a child made before its parent is first shown would otherwise
            // appear with it, here in the top left corner, as no layout places it.
            syncImagesBox_->hide();
            controls_[key.name.toString()] = syncImagesBox_;
        } else if (key.control == sync::SettingControl::hiddenMinutes) {
            minimumQuantity_ = newMinutes(key.name.toString(), this);
            // This field uses the minutes control for a quantity, so the "Minutes" hint is taken
            // off again.
            minimumQuantity_->setToolTip({});
            minimumQuantity_->hide();
            minimumQuantityLabel_ = new QLabel(key.label.toString(), this);
            minimumQuantityLabel_->setObjectName(key.name.toString() + u"_label"_s);
            minimumQuantityLabel_->hide();
            controls_[key.name.toString()] = minimumQuantity_;
        }
    }
}

// Null for a key without a control and also for one whose control is not a line edit, such as a
// minutes field or the check box.
QLineEdit* MainWindow::settingEdit(QStringView key) const {
    const auto found = controls_.find(key.toString());
    return found == controls_.end() ? nullptr : qobject_cast<QLineEdit*>(found->second);
}

void MainWindow::buildWaitPanel() {
    waitPanel_ = new QLabel(u"Please wait"_s, this);
    waitPanel_->setObjectName(u"wait_panel"_s);
    waitPanel_->setAlignment(Qt::AlignCenter);
    waitPanel_->setAutoFillBackground(true);
    waitPanel_->setFocusPolicy(Qt::StrongFocus);
    waitPanel_->resize(300, 100);
    QFont bold = waitPanel_->font();
    bold.setBold(true);
    waitPanel_->setFont(bold);

    // The frame drawn around the panel; it lets clicks through to the panel.
    waitFrame_ = new QFrame(waitPanel_);
    waitFrame_->setObjectName(u"wait_frame"_s);
    waitFrame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    waitFrame_->setLineWidth(1);
    waitFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    waitFrame_->setGeometry(waitPanel_->rect());

    waitBar_ = new QProgressBar(waitPanel_);
    waitBar_->setObjectName(u"wait_bar"_s);
    waitBar_->setTextVisible(false);
    // Inside the panel of 300 by 100 this leaves 10 pixels on the left, on the right (10 + 280 =
    // 290) and below (80 + 10 = 90).
    waitBar_->setGeometry(10, 80, 280, 10);

    // The step and the Cancel button sit between the caption and the bar.
    waitPanel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    waitPanel_->setContentsMargins(0, 10, 0, 0);
    waitStep_ = new QLabel(waitPanel_);
    waitStep_->setObjectName(u"wait_step"_s);
    // Child widgets inherit the bold font set on the panel; the step and the button are set back
    // to normal weight.
    QFont plain = waitStep_->font();
    plain.setBold(false);
    waitStep_->setFont(plain);
    waitStep_->setGeometry(10, 34, 200, 36);
    waitStep_->setWordWrap(true);
    waitCancel_ = new QPushButton(u"Cancel"_s, waitPanel_);
    waitCancel_->setObjectName(u"wait_cancel"_s);
    waitCancel_->setFont(plain);
    waitCancel_->setAutoDefault(false);
    waitCancel_->setGeometry(215, 38, 75, 26);
    // The click only records the wish and changes the display. The run goes on until it takes
    // notice, and stepText keeps this text up while the request stands.
    connect(waitCancel_, &QPushButton::clicked, this, [this] {
        state_.requestCancel();
        waitCancel_->setEnabled(false);
        waitStep_->setText(u"Stopping after the current row..."_s);
    });
    waitPanel_->hide();
}

// --- Activation ------------------------------------------------------------------------------

void MainWindow::queueActivation() {
    // Run from the event loop, not inside the window system's activation.
    if (!state_.queueActivation()) return;
    // The request was accepted, so exactly one call is put into the queue for it; a refused one
    // has returned above.
    QMetaObject::invokeMethod(
        this,
        [this] {
            state_.queuedActivationStarts();
            activate();
        },
        Qt::QueuedConnection);
}

bool MainWindow::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Show:
        // The first showing activates the window even where the desktop leaves it inactive
        // (no window manager, focus-stealing prevention): the settings must be loaded before
        // anything can save them.
        if (state_.shown()) queueActivation();
        break;
    case QEvent::WindowDeactivate: state_.deactivated(); break;
    case QEvent::WindowActivate:
        // Only the return from a dialog of the program is an activation: switching to another
        // application and back keeps what the user is typing.
        if (state_.activated()) queueActivation();
        break;
    default: break;
    }
    // The events are only observed above: QWidget still handles each of them in the usual way.
    return QWidget::event(e);
}

// Loads the settings, shows them and connects to the POS, in that order. The first failing step
// ends the rest: if the ERP defaults fail, the controls are not filled and settingsShown is not
// reached, so this activation does not clear the way for saveSettings.
void MainWindow::activate() {
    // Under a run the activation waits for its end (endRun says so).
    if (!link_ || !state_.beginActivation()) return;
    // Ends the activation however this function is left, also by an exception that guarded does
    // not catch.
    const auto ended = qScopeGuard([this] { state_.endActivation(); });
    // Forgets the problem of the last activation, so a successful one leaves none in the status
    // area.
    connectionProblem_.clear();
    const QString dataFolder = link_->dataFolder();
    sync::ConnectorSettings& settings = link_->settings();
    // The message names the step that failed; the steps before it keep their effect.
    QString step;
    guarded(
        [&] {
            // The text is set before its call because the error handler reads step by reference:
            // it then names the call that raised.
            step = u"Reading the ERP defaults failed"_s;
            link_->loadErpDefaults();
            step = u"Reading the window settings failed"_s;
            settings.loadWindowKeys(dataFolder);
            // Shown right after the window keys are read and before the connection is tried, so a
            // POS that cannot be reached still leaves the stored settings in the window.
            showSettings();
            state_.settingsShown();
            step = u"Switching the SQL monitor failed"_s;
            link_->switchSqlMonitor();
            step = u"Reading the POS connection settings failed"_s;
            settings.loadConnectionKeys(dataFolder);
            step = u"Connecting to the POS database failed"_s;
            link_->connectPos();
        },
        [&](const QString& text) {
            // Always kept for the status area. The box is left out when a start-up problem is
            // known, and the text goes to the log instead.
            connectionProblem_ = step + u": "_s + text;
            if (startupProblem_.isEmpty())
                showError(step + u":\r\r"_s + text);
            else
                qWarning().noquote() << connectionProblem_;
        });
    refreshStatus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    // The filter sits on the application and so sees the events of all its objects; the cheap
    // tests come first. isWidgetType is what makes the cast below valid.
    if (e->type() == QEvent::Hide && watched != this && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        // Only modal windows count. Closing the history window, which is not modal, does not lead
        // to a reload that would replace what the user is typing.
        if (widget->isWindow() && widget->isModal()) state_.dialogHidden();
    }
    return QWidget::eventFilter(watched, e);
}

void MainWindow::showSettings() {
    const sync::ConnectorSettings& settings = link_->settings();
    // In the order of reading: a changed minutes text fires its change handler, which arms the timer.
    for (const sync::SettingKey& key : sync::settingKeys()) {
        const auto control = controls_.find(key.name.toString());
        // A key without a control is passed over; its value lives in the settings object alone.
        if (control == controls_.end()) continue;
        const QString text = sync::settingText(settings, key);
        if (auto* edit = qobject_cast<QLineEdit*>(control->second))
            edit->setText(text);
        else if (auto* spin = qobject_cast<SpinEdit*>(control->second))
            spin->setText(text);
        else if (auto* box = qobject_cast<QCheckBox*>(control->second))
            box->setChecked(text == u"1"_s);
    }
}

// The reverse of showSettings: it copies the controls into the settings object but writes no file.
// A run needs just this, while saveSettings also writes the window keys.
void MainWindow::takeSettings() {
    sync::ConnectorSettings& settings = link_->settings();
    for (const sync::SettingKey& key : sync::settingKeys()) {
        const auto control = controls_.find(key.name.toString());
        // A key without a control keeps the value it was loaded with.
        if (control == controls_.end()) continue;
        if (const auto* edit = qobject_cast<QLineEdit*>(control->second))
            sync::setSettingText(settings, key, edit->text());
        else if (const auto* spin = qobject_cast<SpinEdit*>(control->second))
            sync::setSettingText(settings, key, spin->text());
        else if (const auto* box = qobject_cast<QCheckBox*>(control->second))
            sync::setSettingText(settings, key, box->isChecked() ? u"1"_s : u"0"_s);
    }
}

// --- Close -----------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* e) {
    // A run keeps working on this window while it lets events run; the close follows its end.
    if (!state_.mayClose()) {
        e->ignore();
        return;
    }
    // With a timer on and a tray_ to come back from, closing only hides: the timers go on.
    const bool timersOn = docsTimer_->isActive() || productsTimer_->isActive();
    // All three must hold to hide instead of close. With no timer running, for example, the close
    // button ends the program even when there is a tray icon.
    if (tray_ && timersOn && state_.mayHideToTray()) {
        e->ignore();
        hide();
        if (state_.takeTrayHint()) {
            tray_->notify(windowTitle(),
                          u"The timed syncs go on in the background. Open the window from this icon; "
                          "Quit in its menu ends the program."_s,
                          TrayIcon::State::idle);
        }
        return;
    }
    // The settings are saved while the link is still set, and closed() comes last because its
    // receiver may end the event loop.
    saveSettings();
    e->accept();
    if (history_) history_->close();
    Q_EMIT closed();
}

void MainWindow::closeProgramDialogs() {
    // A modal box runs its own event loop inside the handler that opened it: rejecting it lets
    // that handler return, and its caller then sees the close under way.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // This window is left out because its own close has rules in closeEvent. Hidden windows
        // need no closing.
        if (window == this || !window->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else if (window->isModal())
            window->close();
    }
}

void MainWindow::orderlyClose() {
    // During a run, the run stops after its current order or row and writes no stamp; its end
    // closes.
    const bool closeNow = state_.quit();
    // The dialogs are closed even when a run holds the window open, so that no box is left waiting
    // for an answer. In that case syncClicked closes the window once the run has ended.
    closeProgramDialogs();
    if (closeNow) close();
}

void MainWindow::saveSettings() {
    // Until an activation has put the stored settings into the controls, saving the controls
    // would overwrite "velka.ini" with empty texts.
    if (!link_ || !state_.settingsLoaded()) return;
    // A settings file that cannot be written is reported; the program still closes, so a
    // read-only folder cannot keep it open for good.
    guarded(
        [this] {
            // The controls are copied first: the file is written from the settings object, not
            // from the controls.
            takeSettings();
            link_->settings().saveWindowKeys(link_->dataFolder());
        },
        [this](const QString& text) { showError(text); });
}

// --- Timers ----------------------------------------------------------------------------------

void MainWindow::armTimer(QTimer* timer, const SpinEdit* minutes) {
    // A text that gives an interval restarts the timer, so the full time counts from the change
    // and not from the last tick. A text that gives none turns the timed run off.
    if (const auto ms = sync::timerIntervalMs(minutes->text())) {
        timer->setInterval(*ms);
        timer->start();
    } else {
        timer->stop();
    }
}

void MainWindow::docsMinutesChanged() { armTimer(docsTimer_, docsMinutes_); }

// Also the change handler of the minimum quantity, and then still reads the products minutes.
void MainWindow::productsMinutesChanged() { armTimer(productsTimer_, productsMinutes_); }

void MainWindow::docsTimerTick() {
    // Tested here although syncClicked tests it as well: the buttons are disabled during a run,
    // and click() on a disabled button does nothing, so the skipped tick would go unrecorded.
    if (state_.runInProgress()) {
        qInfo("Sync docs: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncDocs, history::RunTrigger::timer);
        return;
    }
    // click() calls syncClicked directly and comes back when the run is over. syncClicked copies
    // the trigger at its start, and afterwards it is set back so that the next click counts as the
    // user's.
    nextTrigger_ = history::RunTrigger::timer;
    syncDocsButton_->click();
    nextTrigger_ = history::RunTrigger::button;
}

void MainWindow::productsTimerTick() {
    // If the products tick falls into a documents run, it is recorded as refused and not made up
    // for: the timer repeats, and the next tick comes after a full interval.
    if (state_.runInProgress()) {
        qInfo("Sync products: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncProducts, history::RunTrigger::timer);
        return;
    }
    nextTrigger_ = history::RunTrigger::timer;
    syncProductsButton_->click();
    nextTrigger_ = history::RunTrigger::button;
}

// --- Buttons ---------------------------------------------------------------------------------

void MainWindow::setButtons(Buttons state) {
    // The reset goes with the two syncs, so it cannot be clicked while a run lets events through.
    for (QPushButton* button : {syncDocsButton_, syncProductsButton_, resetSyncButton_})
        button->setEnabled(state == Buttons::enabled);
}

// Carries one run from the click to its report: ask whether it may start, take the settings, run,
// then close, activate or show the error as state_ and the summary say. It returns when the run
// has ended, so the code behind the run call sees its result directly.
void MainWindow::syncClicked(const QObject* button) {
    if (!link_) return;
    const bool documents = button && button->property(tagProperty).toInt() == 1;
    const history::RunKind kind = documents ? history::RunKind::syncDocs : history::RunKind::syncProducts;
    // Copied now, because nextTrigger_ belongs to the caller and events handled during the run
    // must not change what this run is recorded as.
    const history::RunTrigger trigger = nextTrigger_;
    // One run at a time: a click or tick handled while a run lets events run starts nothing.
    const auto start = link_->runInProgress() ? WindowController::RunStart::busy : state_.beginRun(kind, trigger);
    if (start == WindowController::RunStart::busy) {
        qInfo("A run is in progress; no second run was started");
        link_->recordRefusedRun(kind, trigger);
        return;
    }
    if (start == WindowController::RunStart::closing) {
        qInfo("The program is closing; no run was started");
        return;
    }
    // The run works with what the fields show at this moment, even if it has not been saved yet.
    takeSettings();

    // Each wait panel adds one before it looks up its step, so the first panel of the run gets
    // index 0, "preparing".
    step_ = -1;
    // Buttons, tray and status change before the run starts, because the call below does not
    // return until it is over.
    setButtons(Buttons::disabled);
    setTrayState();
    refreshStatus();
    const sync::RunSummary summary = documents ? link_->syncDocuments(trigger) : link_->syncProducts(trigger);
    setButtons(Buttons::enabled);
    // A cancelled run is not ok either, but the user asked for it: it brings no error box and does
    // not turn the tray icon to failed.
    const bool failed = !summary.ok && !summary.cancelled;
    // Told before the tray and the status are refreshed: setTrayState asks state_ whether a run is
    // on and how the last one ended.
    const WindowController::AfterRun next = state_.endRun(failed);
    qInfo().noquote() << summary.toText();
    setTrayState();
    refreshStatus();

    if (next == WindowController::AfterRun::close) {
        // Comes before any error report, so a close asked for during the run is not held up by a
        // box. The error text is still in the log line above.
        close();
        return;
    }
    // An activation that had to wait for the run is made up for here. It fills the controls again
    // from the stored settings, after the run has finished using them.
    if (next == WindowController::AfterRun::activate) activate();
    if (!failed) return;
    if (trigger == history::RunTrigger::timer) {
        // Nobody may be there to click a box away: the status area and the history already
        // say it, and the next tick tries again.
        qWarning().noquote() << summary.run << u"failed:"_s << summary.error;
        if (tray_) tray_->notify(summary.run + u" failed"_s, QtUi::displayText(summary.error), TrayIcon::State::failed);
        return;
    }
    showError(summary.error);
}

void MainWindow::reportUnattended(Ui::Icon icon, const QString& text) {
    qWarning().noquote() << text;
    // The log line above is written in any case; the notification needs a tray icon. Without one
    // the text is in the log alone.
    if (tray_)
        tray_->notify(windowTitle(), QtUi::displayText(text),
                      icon == Ui::Icon::error ? TrayIcon::State::failed : TrayIcon::State::idle);
}

void MainWindow::setTrayState() {
    if (!tray_) return;
    // A run in progress outranks an earlier failure: after a failed run the icon shows failed,
    // during the next one running, and after a success idle.
    if (state_.runInProgress())
        tray_->setState(TrayIcon::State::running, sync::runTitle(state_.runKind()) + u" is running"_s);
    else if (state_.lastRunFailed())
        tray_->setState(TrayIcon::State::failed, u"The last run failed: see the status area"_s);
    else
        tray_->setState(TrayIcon::State::idle, windowTitle());
}

void MainWindow::buildTray() {
    tray_ = new TrayIcon(this);
    tray_->setObjectName(u"tray_icon"_s);
    // The menu clicks the button instead of calling syncClicked, so an entry chosen during a run
    // does nothing, as the button is disabled then.
    connect(tray_->syncDocsAction, &QAction::triggered, this, [this] { syncDocsButton_->click(); });
    connect(tray_->syncProductsAction, &QAction::triggered, this, [this] { syncProductsButton_->click(); });
    connect(tray_->showWindowAction, &QAction::triggered, this, [this] {
        // Brings the window back from being hidden in the tray as well as from being minimized,
        // then asks for the front and the focus.
        showNormal();
        raise();
        activateWindow();
    });
    // Quit goes through orderlyClose, as a plain close() could just hide the window while a timer
    // is on.
    connect(tray_->quitAction, &QAction::triggered, this, &MainWindow::orderlyClose);
    connect(tray_->icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single click opens the window; other ways of activating the icon are ignored here.
        if (reason == QSystemTrayIcon::Trigger) tray_->showWindowAction->trigger();
    });
}

// --- Status ----------------------------------------------------------------------------------

void MainWindow::refreshStatus() {
    if (!link_) return;
    StatusInputs inputs;
    const QString dataFolder = link_->dataFolder();
    inputs.historyFile = history::RunHistory::fileIn(dataFolder);
    inputs.settingsFile = sync::ConnectorSettings::fileIn(dataFolder);
    const QDateTime now = QDateTime::currentDateTime();
    // Asked of running timers only, as a stopped one has no remaining time. At 10:00 with 300000
    // ms left, the next run is given as 10:05; a kind without a running timer gets no entry.
    if (docsTimer_->isActive())
        inputs.nextTimedRun[history::RunKind::syncDocs] = now.addMSecs(docsTimer_->remainingTime());
    if (productsTimer_->isActive())
        inputs.nextTimedRun[history::RunKind::syncProducts] = now.addMSecs(productsTimer_->remainingTime());
    // Without this function the inputs keep their default links, and the rest of the status is
    // still shown.
    if (links_) inputs.links = links_();
    // One problem is shown at a time, and that of the start-up hides that of the activation.
    inputs.connectionProblem = startupProblem_.isEmpty() ? connectionProblem_ : startupProblem_;
    statusArea_->refresh(inputs);
}

HistoryWindow* MainWindow::historyWindow() const { return history_; }

void MainWindow::showHistory() {
    if (!link_) return;
    // Made at the first call and kept afterwards; its file path is settled at that moment.
    if (!history_) history_ = new HistoryWindow(history::RunHistory::fileIn(link_->dataFolder()));
    // The window keeps its old rows while it is closed, so the file is read again at each opening.
    history_->refresh();
    history_->show();
    history_->raise();
    history_->activateWindow();
}

namespace {

// Works for a new dialog and for one that is already open but behind other windows.
void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void MainWindow::showVerify() {
    // Nothing opens while no tool is set, as before the start-up is done or after the tools are
    // taken away at its end.
    if (!trust_.reconcile) return;
    // One dialog at a time: a second call brings the open one to the front. Closing deletes the
    // dialog, so this pointer has to become null with it for the test to hold.
    if (!verify_) {
        verify_ = new VerifyDialog(trust_.reconcile, QDate::currentDate(), this);
        verify_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringToFront(verify_);
}

void MainWindow::showInstallationChecks() {
    // The same pattern as in showVerify: no tool, no dialog; and an open one is reused, keeping
    // its results until "Check again" is pressed.
    if (!trust_.check) return;
    if (!checks_) {
        checks_ = new DoctorDialog(trust_.check, this);
        checks_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringToFront(checks_);
}

// --- Wait panel ------------------------------------------------------------------------------

namespace {

// The steps of each run in the order its imports show the wait panel: first the preparation,
// then one panel per table.
QStringList stepsOf(history::RunKind kind) {
    // The position in the list is the number of panels shown before in the same run, so the names
    // must follow the order in which the imports open them.
    if (kind == history::RunKind::syncDocs) return {u"preparing"_s, u"customers"_s, u"orders"_s};
    return {u"preparing"_s, u"products"_s, u"ingredients"_s, u"included prefixes"_s};
}

}  // namespace

void MainWindow::showWaitPanel(const QString& caption, int max, int position) {
    // The counters are set before stepText reads them. Hiding a panel leaves step_ alone, so the
    // next panel of the run counts on from it.
    ++step_;
    stepRows_ = max;
    stepRow_ = position;
    // A new panel makes Cancel usable again, unless the run has already been asked to stop.
    waitCancel_->setEnabled(!state_.cancelRequested());
    // Outside a run there is nothing to cancel, so the panel then shows its caption without the
    // button.
    waitCancel_->setVisible(state_.runInProgress());
    stepText();
    waitPanel_->setText(caption);
    showWaitPanelOn(waitPanel_, this, waitBar_, WaitPanelMode::show, max, position, PanelFocus::take);
}

void MainWindow::hideWaitPanel() {
    showWaitPanelOn(waitPanel_, this, waitBar_, WaitPanelMode::hide, 0, 0, PanelFocus::leave);
}

void MainWindow::advanceWaitPanel() {
    // The bar stops at its maximum while stepRow_ counts on; stepText limits the number it shows
    // instead.
    if (waitBar_->value() < waitBar_->maximum()) waitBar_->setValue(waitBar_->value() + 1);
    ++stepRow_;
    // The label is painted when the run lets events run; setting it for every row is cheap.
    stepText();
}

// Writes the line under the caption: empty outside a run, the stopping text once a cancel is asked
// for, otherwise the step and its progress.
void MainWindow::stepText() {
    if (!state_.runInProgress()) {
        waitStep_->clear();
        return;
    }
    if (state_.cancelRequested()) {
        waitStep_->setText(u"Stopping after the current row..."_s);
        return;
    }
    // In a documents run with step_ 1, row 3 and 12 rows this gives "customers: 3 of 12". A row
    // count of 13 still shows "12 of 12", and with no known number of rows the text is
    // "customers...".
    const QStringList steps = stepsOf(state_.runKind());
    // A panel beyond the listed steps gets an empty name instead of reading past the end of the
    // list.
    const QString name = step_ >= 0 && step_ < steps.size() ? steps[step_] : QString();
    if (stepRows_ > 0)
        waitStep_->setText(u"%1: %2 of %3"_s.arg(name).arg(std::min(stepRow_, stepRows_)).arg(stepRows_));
    else
        waitStep_->setText(name + u"..."_s);
}

void MainWindow::resetSyncClicked() {
    // The question needs ui_, so without it nothing is deleted.
    if (!link_ || !ui_) return;
    // Anything but a clear yes leaves the synchronization dates as they are.
    if (ui_->question(u"Reset synchronization dates?"_s, Ui::Answer::no) != Ui::Answer::yes) return;
    guarded([this] { link_->resetSync(history::RunTrigger::button); },
            [this](const QString& text) { showError(text); });
}

void MainWindow::showError(const QString& text) {
    // Before setUi, or without it, there is no box to show, and the text goes to the log so that
    // it is not lost.
    if (ui_)
        ui_->message(Ui::Icon::error, text);
    else
        qWarning().noquote() << text;
}

}  // namespace velka::app
