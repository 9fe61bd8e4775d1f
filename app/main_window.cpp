#include "app/main_window.h"

#include "app/connector_link.h"
#include "app/history_window.h"
#include "app/qt_ui.h"
#include "app/spin_edit.h"
#include "app/status_area.h"
#include "app/tray_icon.h"
#include "history/run_history.h"
#include "sync/connector_settings.h"
#include "sync/run_recorder.h"
#include "util/errors.h"
#include "util/scoped_flag.h"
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
    if (tray == Tray::whereAvailable && QSystemTrayIcon::isSystemTrayAvailable()) buildTray();

    // Every dialog of the program that closes is seen here: the activation that follows it
    // reloads the settings, while a return from another application does not.
    qApp->installEventFilter(this);
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(30000);
    connect(statusTimer_, &QTimer::timeout, this, &MainWindow::refreshStatus);
    statusTimer_->start();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    delete history_;
}

void MainWindow::buildControls() {
    settingsView = new QWidget(this);
    settingsView->setObjectName(u"settings_view"_s);
    settingsView->setFixedSize(clientWidth, clientHeight);
    auto* inner = new QVBoxLayout(settingsView);
    inner->setContentsMargins(8, 6, 8, 8);
    inner->setSpacing(6);
    inner->addWidget(buildSettingsGroups(), 1);
    inner->addWidget(buildButtonBar());

    statusArea = new StatusArea(this);
    statusArea->setFixedHeight(statusHeight - 8);
    connect(statusArea->historyButton, &QPushButton::clicked, this, &MainWindow::showHistory);
    connect(statusArea->verifyButton, &QPushButton::clicked, this, &MainWindow::showVerify);
    connect(statusArea->checksButton, &QPushButton::clicked, this, &MainWindow::showInstallationChecks);
    // A kind of run that starts failing, turns stale, holds rows or works again: a notification.
    connect(statusArea, &StatusArea::alerted, this, [this](const QString& title, const QString& text, bool problem) {
        if (tray) tray->notify(title, text, problem ? TrayIcon::State::failed : TrayIcon::State::idle);
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(settingsView);
    auto* statusMargin = new QVBoxLayout;
    statusMargin->setContentsMargins(8, 0, 8, 8);
    statusMargin->addWidget(statusArea);
    outer->addLayout(statusMargin, 1);
    buildHiddenSettings();

    docsTimer = new QTimer(this);
    docsTimer->setObjectName(u"docs_timer"_s);
    productsTimer = new QTimer(this);
    productsTimer->setObjectName(u"products_timer"_s);

    connect(docsMinutes, &SpinEdit::textChanged, this, &MainWindow::docsMinutesChanged);
    connect(productsMinutes, &SpinEdit::textChanged, this, &MainWindow::productsMinutesChanged);
    connect(minimumQuantity, &SpinEdit::textChanged, this, &MainWindow::productsMinutesChanged);
    connect(docsTimer, &QTimer::timeout, this, &MainWindow::docsTimerTick);
    connect(productsTimer, &QTimer::timeout, this, &MainWindow::productsTimerTick);
    connect(syncDocsButton, &QPushButton::clicked, this, [this] { syncClicked(syncDocsButton); });
    connect(syncProductsButton, &QPushButton::clicked, this, [this] { syncClicked(syncProductsButton); });
    connect(resetSyncButton, &QPushButton::clicked, this, &MainWindow::resetSyncClicked);

    buildWaitPanel();
}

QWidget* MainWindow::buildSettingsGroups() {
    auto* area = new QWidget(settingsView);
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
        controls_[key.name.toString()] = edit;
    }

    // Item names are long Greek words; the code column holds short numbers and prefixes.
    columns->addWidget(items, 30);
    columns->addWidget(codes, 20);
    return area;
}

QWidget* MainWindow::buildButtonBar() {
    auto* bar = new QWidget(settingsView);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    auto newButton = [bar](const QString& name, const QString& caption, int tag, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(bar->style()->standardIcon(icon), caption, bar);
        button->setObjectName(name);
        button->setProperty(tagProperty, tag);
        button->setAutoDefault(false);
        return button;
    };
    // The minutes field of `control` with its caption, as the table of keys names them.
    auto addMinutes = [this, bar, row](sync::SettingControl control) {
        for (const sync::SettingKey& key : sync::settingKeys()) {
            if (key.control != control) continue;
            SpinEdit* spin = newMinutes(key.name.toString(), bar);
            auto* label = new QLabel(key.label.toString(), bar);
            label->setBuddy(spin);
            row->addWidget(spin);
            row->addWidget(label);
            controls_[key.name.toString()] = spin;
            return spin;
        }
        return static_cast<SpinEdit*>(nullptr);
    };

    // Object names say what the control is: style sheets and tests address them.
    syncDocsButton = newButton(u"sync_docs_button"_s, u"Sync docs"_s, 1, QStyle::SP_BrowserReload);
    row->addWidget(syncDocsButton);
    docsMinutes = addMinutes(sync::SettingControl::docsMinutes);
    row->addSpacing(10);
    syncProductsButton = newButton(u"sync_products_button"_s, u"Sync products"_s, 2, QStyle::SP_BrowserReload);
    row->addWidget(syncProductsButton);
    productsMinutes = addMinutes(sync::SettingControl::productsMinutes);
    row->addStretch(1);
    resetSyncButton = newButton(u"reset_sync_button"_s, u"Reset sync"_s, 0, QStyle::SP_DialogResetButton);
    row->addWidget(resetSyncButton);
    return bar;
}

void MainWindow::buildHiddenSettings() {
    // The hidden settings sit outside the layout: loaded and saved, never shown.
    for (const sync::SettingKey& key : sync::settingKeys()) {
        if (key.control == sync::SettingControl::hiddenCheckBox) {
            syncImagesBox = new QCheckBox(key.label.toString(), this);
            syncImagesBox->setObjectName(key.name.toString());
            syncImagesBox->hide();
            controls_[key.name.toString()] = syncImagesBox;
        } else if (key.control == sync::SettingControl::hiddenMinutes) {
            minimumQuantity = newMinutes(key.name.toString(), this);
            minimumQuantity->setToolTip({});
            minimumQuantity->hide();
            minimumQuantityLabel = new QLabel(key.label.toString(), this);
            minimumQuantityLabel->setObjectName(key.name.toString() + u"_label"_s);
            minimumQuantityLabel->hide();
            controls_[key.name.toString()] = minimumQuantity;
        }
    }
}

QLineEdit* MainWindow::settingEdit(QStringView key) const {
    const auto found = controls_.find(key.toString());
    return found == controls_.end() ? nullptr : qobject_cast<QLineEdit*>(found->second);
}

void MainWindow::buildWaitPanel() {
    waitPanel = new QLabel(u"Please wait"_s, this);
    waitPanel->setObjectName(u"wait_panel"_s);
    waitPanel->setAlignment(Qt::AlignCenter);
    waitPanel->setAutoFillBackground(true);
    waitPanel->setFocusPolicy(Qt::StrongFocus);
    waitPanel->resize(300, 100);
    QFont bold = waitPanel->font();
    bold.setBold(true);
    waitPanel->setFont(bold);

    // The frame drawn around the panel; it lets clicks through to the panel.
    waitFrame = new QFrame(waitPanel);
    waitFrame->setObjectName(u"wait_frame"_s);
    waitFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    waitFrame->setLineWidth(1);
    waitFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    waitFrame->setGeometry(waitPanel->rect());

    waitBar = new QProgressBar(waitPanel);
    waitBar->setObjectName(u"wait_bar"_s);
    waitBar->setTextVisible(false);
    waitBar->setGeometry(10, 80, 280, 10);

    // The step and the Cancel button sit between the caption and the bar.
    waitPanel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    waitPanel->setContentsMargins(0, 10, 0, 0);
    waitStep = new QLabel(waitPanel);
    waitStep->setObjectName(u"wait_step"_s);
    QFont plain = waitStep->font();
    plain.setBold(false);
    waitStep->setFont(plain);
    waitStep->setGeometry(10, 34, 200, 36);
    waitStep->setWordWrap(true);
    waitCancel = new QPushButton(u"Cancel"_s, waitPanel);
    waitCancel->setObjectName(u"wait_cancel"_s);
    waitCancel->setFont(plain);
    waitCancel->setAutoDefault(false);
    waitCancel->setGeometry(215, 38, 75, 26);
    connect(waitCancel, &QPushButton::clicked, this, [this] {
        cancelRequested_ = true;
        waitCancel->setEnabled(false);
        waitStep->setText(u"Stopping after the current row..."_s);
    });
    waitPanel->hide();
}

// --- Activation ------------------------------------------------------------------------------

void MainWindow::queueActivation() {
    if (activationQueued_) return;
    // Run from the event loop, not inside the window system's activation.
    activationQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            activationQueued_ = false;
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
        if (!shownOnce_) {
            shownOnce_ = true;
            queueActivation();
        }
        break;
    case QEvent::WindowDeactivate: active_ = false; break;
    case QEvent::WindowActivate: {
        const bool wasActive = active_;
        active_ = true;
        // Only the return from a dialog of the program is an activation: switching to another
        // application and back keeps what the user is typing. The activation's own error
        // message is none either (it closes during the activation), or a lasting error would
        // show its message again and again.
        if (!wasActive && !activating_ && dialogClosed_) {
            dialogClosed_ = false;
            queueActivation();
        }
        break;
    }
    default: break;
    }
    return QWidget::event(e);
}

void MainWindow::activate() {
    if (!link_ || activating_) return;
    // Reloading the settings and the ERP defaults under a running import would change what
    // it reads; the activation waits for the end of the run.
    if (running_) {
        activationAfterRun_ = true;
        return;
    }
    ScopedFlag scope(activating_);
    active_ = true;
    dialogClosed_ = false;
    connectionProblem_.clear();
    const QString dataFolder = link_->dataFolder();
    sync::ConnectorSettings& settings = link_->settings();
    // The message names the step that failed; the steps before it keep their effect.
    QString step;
    guarded(
        [&] {
            step = u"Reading the ERP defaults failed"_s;
            link_->loadErpDefaults();
            step = u"Reading the window settings failed"_s;
            settings.loadWindowKeys(dataFolder);
            showSettings();
            settingsShown_ = true;
            step = u"Switching the SQL monitor failed"_s;
            link_->switchSqlMonitor();
            step = u"Reading the POS connection settings failed"_s;
            settings.loadConnectionKeys(dataFolder);
            step = u"Connecting to the POS database failed"_s;
            link_->connectPos();
        },
        [&](const QString& text) {
            connectionProblem_ = step + u": "_s + text;
            if (startupProblem_.isEmpty())
                showError(step + u":\r\r"_s + text);
            else
                qWarning().noquote() << connectionProblem_;
        });
    refreshStatus();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Hide && watched != this && watched->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget->isWindow() && widget->isModal() && !activating_) dialogClosed_ = true;
    }
    return QWidget::eventFilter(watched, e);
}

void MainWindow::showSettings() {
    const sync::ConnectorSettings& settings = link_->settings();
    // In the order of reading: a changed minutes text fires its change handler, which arms the timer.
    for (const sync::SettingKey& key : sync::settingKeys()) {
        const auto control = controls_.find(key.name.toString());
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

void MainWindow::takeSettings() {
    sync::ConnectorSettings& settings = link_->settings();
    for (const sync::SettingKey& key : sync::settingKeys()) {
        const auto control = controls_.find(key.name.toString());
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
    if (running_) {
        closeAfterRun_ = true;
        e->ignore();
        return;
    }
    // With a timer on and a tray to come back from, closing only hides: the timers go on.
    const bool timersOn = docsTimer->isActive() || productsTimer->isActive();
    if (tray && timersOn && !quitting_) {
        e->ignore();
        hide();
        if (!trayHintShown_) {
            trayHintShown_ = true;
            tray->notify(windowTitle(),
                         u"The timed syncs go on in the background. Open the window from this icon; "
                         "Quit in its menu ends the program."_s,
                         TrayIcon::State::idle);
        }
        return;
    }
    saveSettings();
    e->accept();
    if (history_) history_->close();
    Q_EMIT closed();
}

void MainWindow::closeProgramDialogs() {
    // A modal box runs its own event loop inside the handler that opened it: rejecting it lets
    // that handler return, and its caller then sees the close under way.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else if (window->isModal())
            window->close();
    }
}

void MainWindow::orderlyClose() {
    quitting_ = true;
    closeProgramDialogs();
    if (running_) {
        // The run stops after its current order or row and writes no stamp; its end closes.
        cancelRequested_ = true;
        closeAfterRun_ = true;
        return;
    }
    close();
}

void MainWindow::saveSettings() {
    // Until an activation has put the stored settings into the controls, saving the controls
    // would overwrite "velka.ini" with empty texts.
    if (!link_ || !settingsShown_) return;
    // A settings file that cannot be written is reported; the program still closes, so a
    // read-only folder cannot keep it open for good.
    guarded(
        [this] {
            takeSettings();
            link_->settings().saveWindowKeys(link_->dataFolder());
        },
        [this](const QString& text) { showError(text); });
}

// --- Timers ----------------------------------------------------------------------------------

void MainWindow::armTimer(QTimer* timer, const SpinEdit* minutes) {
    if (const auto ms = sync::timerIntervalMs(minutes->text())) {
        timer->setInterval(*ms);
        timer->start();
    } else {
        timer->stop();
    }
}

void MainWindow::docsMinutesChanged() { armTimer(docsTimer, docsMinutes); }

// Also the change handler of the minimum quantity, and then still reads the products minutes.
void MainWindow::productsMinutesChanged() { armTimer(productsTimer, productsMinutes); }

void MainWindow::docsTimerTick() {
    if (running_) {
        qInfo("Sync docs: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncDocs, history::RunTrigger::timer);
        return;
    }
    nextTrigger_ = history::RunTrigger::timer;
    syncDocsButton->click();
    nextTrigger_ = history::RunTrigger::button;
}

void MainWindow::productsTimerTick() {
    if (running_) {
        qInfo("Sync products: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncProducts, history::RunTrigger::timer);
        return;
    }
    nextTrigger_ = history::RunTrigger::timer;
    syncProductsButton->click();
    nextTrigger_ = history::RunTrigger::button;
}

// --- Buttons ---------------------------------------------------------------------------------

void MainWindow::setButtons(Buttons state) {
    for (QPushButton* button : {syncDocsButton, syncProductsButton, resetSyncButton})
        button->setEnabled(state == Buttons::enabled);
}

void MainWindow::syncClicked(const QObject* button) {
    if (!link_) return;
    const bool documents = button && button->property(tagProperty).toInt() == 1;
    const history::RunTrigger trigger = nextTrigger_;
    // One run at a time: a click or tick handled while a run lets events run starts nothing.
    if (running_ || link_->runInProgress()) {
        qInfo("A run is in progress; no second run was started");
        link_->recordRefusedRun(documents ? history::RunKind::syncDocs : history::RunKind::syncProducts, trigger);
        return;
    }
    takeSettings();

    runKind_ = documents ? history::RunKind::syncDocs : history::RunKind::syncProducts;
    step_ = -1;
    cancelRequested_ = false;
    unattended_ = trigger == history::RunTrigger::timer;
    sync::RunSummary summary;
    {
        ScopedFlag scope(running_);
        setButtons(Buttons::disabled);
        setTrayState();
        refreshStatus();
        summary = documents ? link_->syncDocuments(trigger) : link_->syncProducts(trigger);
        setButtons(Buttons::enabled);
    }
    unattended_ = false;
    qInfo().noquote() << summary.toText();
    lastRunFailed_ = !summary.ok && !summary.cancelled;
    setTrayState();
    refreshStatus();

    if (closeAfterRun_) {
        close();
        return;
    }
    if (activationAfterRun_) {
        activationAfterRun_ = false;
        activate();
    }
    if (!lastRunFailed_) return;
    if (trigger == history::RunTrigger::timer) {
        // Nobody may be there to click a box away: the status area and the history already
        // say it, and the next tick tries again.
        qWarning().noquote() << summary.run << u"failed:"_s << summary.error;
        if (tray) tray->notify(summary.run + u" failed"_s, QtUi::displayText(summary.error), TrayIcon::State::failed);
        return;
    }
    showError(summary.error);
}

void MainWindow::reportUnattended(Ui::Icon icon, const QString& text) {
    qWarning().noquote() << text;
    if (tray)
        tray->notify(windowTitle(), QtUi::displayText(text),
                     icon == Ui::Icon::error ? TrayIcon::State::failed : TrayIcon::State::idle);
}

void MainWindow::setTrayState() {
    if (!tray) return;
    if (running_)
        tray->setState(TrayIcon::State::running, sync::runTitle(runKind_) + u" is running"_s);
    else if (lastRunFailed_)
        tray->setState(TrayIcon::State::failed, u"The last run failed: see the status area"_s);
    else
        tray->setState(TrayIcon::State::idle, windowTitle());
}

void MainWindow::buildTray() {
    tray = new TrayIcon(this);
    connect(tray->syncDocsAction, &QAction::triggered, this, [this] { syncDocsButton->click(); });
    connect(tray->syncProductsAction, &QAction::triggered, this, [this] { syncProductsButton->click(); });
    connect(tray->showWindowAction, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    connect(tray->quitAction, &QAction::triggered, this, &MainWindow::orderlyClose);
    connect(tray->icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) tray->showWindowAction->trigger();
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
    if (docsTimer->isActive())
        inputs.nextTimedRun[history::RunKind::syncDocs] = now.addMSecs(docsTimer->remainingTime());
    if (productsTimer->isActive())
        inputs.nextTimedRun[history::RunKind::syncProducts] = now.addMSecs(productsTimer->remainingTime());
    if (links_) inputs.links = links_();
    inputs.connectionProblem = startupProblem_.isEmpty() ? connectionProblem_ : startupProblem_;
    statusArea->refresh(inputs);
}

HistoryWindow* MainWindow::historyWindow() const { return history_; }

void MainWindow::showHistory() {
    if (!link_) return;
    if (!history_) history_ = new HistoryWindow(history::RunHistory::fileIn(link_->dataFolder()));
    history_->refresh();
    history_->show();
    history_->raise();
    history_->activateWindow();
}

namespace {

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void MainWindow::showVerify() {
    if (!trust_.reconcile) return;
    if (!verify_) {
        verify_ = new VerifyDialog(trust_.reconcile, QDate::currentDate(), this);
        verify_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringToFront(verify_);
}

void MainWindow::showInstallationChecks() {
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
    if (kind == history::RunKind::syncDocs) return {u"preparing"_s, u"customers"_s, u"orders"_s};
    return {u"preparing"_s, u"products"_s, u"ingredients"_s, u"included prefixes"_s};
}

}  // namespace

void MainWindow::waitPanelShown(int max, int position) {
    ++step_;
    stepRows_ = max;
    stepRow_ = position;
    waitCancel->setEnabled(!cancelRequested_);
    waitCancel->setVisible(running_);
    stepText();
}

void MainWindow::waitPanelAdvanced() {
    ++stepRow_;
    // The label is painted when the run lets events run; setting it for every row is cheap.
    stepText();
}

void MainWindow::stepText() {
    if (!running_) {
        waitStep->clear();
        return;
    }
    if (cancelRequested_) {
        waitStep->setText(u"Stopping after the current row..."_s);
        return;
    }
    const QStringList steps = stepsOf(runKind_);
    const QString name = step_ >= 0 && step_ < steps.size() ? steps[step_] : QString();
    if (stepRows_ > 0)
        waitStep->setText(u"%1: %2 of %3"_s.arg(name).arg(std::min(stepRow_, stepRows_)).arg(stepRows_));
    else
        waitStep->setText(name + u"..."_s);
}

void MainWindow::resetSyncClicked() {
    if (!link_ || !ui_) return;
    if (ui_->question(u"Reset synchronization dates?"_s, Ui::Answer::no) != Ui::Answer::yes) return;
    guarded([this] { link_->resetSync(history::RunTrigger::button); },
            [this](const QString& text) { showError(text); });
}

void MainWindow::showError(const QString& text) {
    if (ui_)
        ui_->message(Ui::Icon::error, text);
    else
        qWarning().noquote() << text;
}

}  // namespace velka::app
