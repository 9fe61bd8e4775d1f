#include "app/main_window.h"

#include "app/connector_link.h"
#include "app/spin_edit.h"
#include "sync/connector_settings.h"
#include "util/errors.h"
#include "util/scoped_flag.h"
#include "util/ui.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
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

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

SpinEdit* newMinutes(const QString& name, QWidget* parent) {
    auto* spin = new SpinEdit(0, 30, parent);
    spin->setObjectName(name);
    spin->setToolTip(u"Minutes"_s);
    return spin;
}

}  // namespace

Tvelkaconnector::Tvelkaconnector(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(u"velkaconnector"_s);
    setWindowTitle(u"QWT systens - OKTI SQL sync"_s);
    QFont font = this->font();
    font.setFamilies({u"Tahoma"_s, font.family()});
    font.setPointSize(8);
    setFont(font);

    buildControls();
    setFixedSize(clientWidth, clientHeight);
}

Tvelkaconnector::~Tvelkaconnector() = default;

void Tvelkaconnector::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 6, 8, 8);
    outer->setSpacing(6);
    outer->addWidget(buildSettingsGroups(), 1);
    outer->addWidget(buildButtonBar());

    // The hidden settings sit outside the layout: loaded and saved, never shown.
    sync_images = new QCheckBox(u"images"_s, this);
    sync_images->setObjectName(u"sync_images"_s);
    sync_images->hide();
    minquantity = newMinutes(u"minquantity"_s, this);
    minquantity->setToolTip({});
    minquantity->hide();
    minquantity_label = new QLabel(u"Minimum quantity"_s, this);
    minquantity_label->setObjectName(u"minquantity_label"_s);
    minquantity_label->hide();

    docs_timer = new QTimer(this);
    docs_timer->setObjectName(u"docs_timer"_s);
    products_timer = new QTimer(this);
    products_timer->setObjectName(u"products_timer"_s);

    connect(docs_time, &SpinEdit::textChanged, this, &Tvelkaconnector::docs_timeChange);
    connect(products_time, &SpinEdit::textChanged, this, &Tvelkaconnector::products_timeChange);
    connect(minquantity, &SpinEdit::textChanged, this, &Tvelkaconnector::products_timeChange);
    connect(docs_timer, &QTimer::timeout, this, &Tvelkaconnector::docs_timerTimer);
    connect(products_timer, &QTimer::timeout, this, &Tvelkaconnector::products_timerTimer);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn3); });
    connect(BitBtn2, &QPushButton::clicked, this, &Tvelkaconnector::BitBtn2Click);

    buildWaitPanel();
}

QWidget* Tvelkaconnector::buildSettingsGroups() {
    auto* area = new QWidget(this);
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
    auto addRow = [](QFormLayout* form, QGroupBox* group, QLineEdit*& edit, const QString& name, const QString& label) {
        edit = newEdit(name, group);
        auto* caption = new QLabel(label, group);
        caption->setObjectName(name + u"_label"_s);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
    };

    auto [items, itemForm] = newGroup(u"Item fields and units"_s);
    addRow(itemForm, items, size_field, u"size_field"_s, u"Size field"_s);
    addRow(itemForm, items, color_field, u"color_field"_s, u"Color field"_s);
    addRow(itemForm, items, manufacturer_field, u"manufacturer_field"_s, u"Manufacturer field"_s);
    addRow(itemForm, items, material_field, u"material_field"_s, u"Material field"_s);
    addRow(itemForm, items, height1_field, u"height1_field"_s, u"Height 1 field"_s);
    addRow(itemForm, items, height2_field, u"height2_field"_s, u"Height 2 field"_s);
    addRow(itemForm, items, products_munit, u"products_munit"_s, u"Product measur.unit"_s);
    addRow(itemForm, items, addons_munit, u"addons_munit"_s, u"Addon measur.unit"_s);

    auto [codes, codeForm] = newGroup(u"Documents and codes"_s);
    addRow(codeForm, codes, orders_doc, u"orders_doc"_s, u"Orders document ID"_s);
    addRow(codeForm, codes, customers_id, u"customers_id"_s, u"Customers type ID"_s);
    addRow(codeForm, codes, ingredients_subcat, u"ingredients_subcat"_s, u"Ingredients subcat."_s);
    addRow(codeForm, codes, customers_prefix, u"customers_prefix"_s, u"Customer prefix"_s);
    addRow(codeForm, codes, products_prefix, u"products_prefix"_s, u"Products prefix"_s);
    addRow(codeForm, codes, ingredients_prefix, u"ingredients_prefix"_s, u"Ingredients prefix"_s);
    addRow(codeForm, codes, included_prefix, u"included_prefix"_s, u"Included prefix"_s);

    // Item names are long Greek words; the code column holds short numbers and prefixes.
    columns->addWidget(items, 30);
    columns->addWidget(codes, 20);
    return area;
}

QWidget* Tvelkaconnector::buildButtonBar() {
    auto* bar = new QWidget(this);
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
    auto minutesLabel = [bar](SpinEdit* spin) {
        auto* label = new QLabel(u"min."_s, bar);
        label->setBuddy(spin);
        return label;
    };

    BitBtn1 = newButton(u"BitBtn1"_s, u"Sync docs"_s, 1, QStyle::SP_BrowserReload);
    docs_time = newMinutes(u"docs_time"_s, bar);
    BitBtn3 = newButton(u"BitBtn3"_s, u"Sync products"_s, 2, QStyle::SP_BrowserReload);
    products_time = newMinutes(u"products_time"_s, bar);
    BitBtn2 = newButton(u"BitBtn2"_s, u"Reset sync"_s, 0, QStyle::SP_DialogResetButton);

    row->addWidget(BitBtn1);
    row->addWidget(docs_time);
    row->addWidget(minutesLabel(docs_time));
    row->addSpacing(10);
    row->addWidget(BitBtn3);
    row->addWidget(products_time);
    row->addWidget(minutesLabel(products_time));
    row->addStretch(1);
    row->addWidget(BitBtn2);
    return bar;
}

void Tvelkaconnector::buildWaitPanel() {
    pw = new QLabel(u"Please wait"_s, this);
    pw->setObjectName(u"pw"_s);
    pw->setAlignment(Qt::AlignCenter);
    pw->setAutoFillBackground(true);
    pw->setFocusPolicy(Qt::StrongFocus);
    pw->resize(300, 100);
    QFont bold = pw->font();
    bold.setBold(true);
    pw->setFont(bold);

    // The frame drawn around the panel; it lets clicks through to the panel.
    pwshape = new QFrame(pw);
    pwshape->setObjectName(u"pwshape"_s);
    pwshape->setFrameStyle(QFrame::Box | QFrame::Plain);
    pwshape->setLineWidth(1);
    pwshape->setAttribute(Qt::WA_TransparentForMouseEvents);
    pwshape->setGeometry(pw->rect());

    pb = new QProgressBar(pw);
    pb->setObjectName(u"pb"_s);
    pb->setTextVisible(false);
    pb->setGeometry(10, 80, 280, 10);
    pw->hide();
}

// --- Activation ------------------------------------------------------------------------------

void Tvelkaconnector::queueActivation() {
    if (activationQueued_) return;
    // Run from the event loop, not inside the window system's activation.
    activationQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            activationQueued_ = false;
            FormActivate();
        },
        Qt::QueuedConnection);
}

bool Tvelkaconnector::event(QEvent* e) {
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
        // Only a change from inactive to active is an activation. One during an activation
        // comes from its own dialogs; the return from the activation's error message is none
        // either, or a lasting error would show its message again and again.
        if (wasActive || activating_) {
        } else if (skipNextActivation_) {
            skipNextActivation_ = false;
        } else {
            queueActivation();
        }
        break;
    }
    default: break;
    }
    return QWidget::event(e);
}

void Tvelkaconnector::FormActivate() {
    if (!link_ || activating_) return;
    // Reloading the settings and the ERP defaults under a running import would change what
    // it reads; the activation waits for the end of the run.
    if (running_) {
        activationAfterRun_ = true;
        return;
    }
    ScopedFlag scope(activating_);
    active_ = true;
    const QString cur = link_->cur();
    sync::ConnectorSettings& settings = link_->settings();
    // The message names the step that failed; the steps before it keep their effect.
    QString step;
    guarded(
        [&] {
            step = u"Reading the ERP defaults failed"_s;
            link_->loadErpDefaults();
            step = u"Reading the window settings failed"_s;
            settings.loadWindowKeys(cur);
            showSettings();
            settingsShown_ = true;
            step = u"Switching the SQL monitor failed"_s;
            link_->switchSqlMonitor();
            step = u"Reading the POS connection settings failed"_s;
            settings.loadConnectionKeys(cur);
            step = u"Connecting to the POS database failed"_s;
            link_->connectPos();
        },
        [&](const QString& text) {
            showError(step + u":\r\r"_s + text);
            skipNextActivation_ = !isActiveWindow();
        });
}

void Tvelkaconnector::showSettings() {
    const sync::ConnectorSettings& s = link_->settings();
    manufacturer_field->setText(s.manufacturer_field);
    size_field->setText(s.size_field);
    color_field->setText(s.color_field);
    orders_doc->setText(s.orders_doc);
    customers_id->setText(s.customers_id);
    material_field->setText(s.material_field);
    height1_field->setText(s.height1_field);
    height2_field->setText(s.height2_field);
    // A changed text fires the change handler, which arms the timer.
    docs_time->setText(s.docs_time);
    products_time->setText(s.products_time);
    sync_images->setChecked(s.sync_images);
    minquantity->setText(s.minquantity);
    addons_munit->setText(s.addons_munit);
    products_munit->setText(s.products_munit);
    ingredients_subcat->setText(s.ingredients_subcat);
    customers_prefix->setText(s.customers_prefix);
    products_prefix->setText(s.products_prefix);
    ingredients_prefix->setText(s.ingredients_prefix);
    included_prefix->setText(s.included_prefix);
}

void Tvelkaconnector::takeSettings() {
    sync::ConnectorSettings& s = link_->settings();
    s.manufacturer_field = manufacturer_field->text();
    s.size_field = size_field->text();
    s.color_field = color_field->text();
    s.orders_doc = orders_doc->text();
    s.customers_id = customers_id->text();
    s.material_field = material_field->text();
    s.height1_field = height1_field->text();
    s.height2_field = height2_field->text();
    s.docs_time = docs_time->text();
    s.products_time = products_time->text();
    s.sync_images = sync_images->isChecked();
    s.minquantity = minquantity->text();
    s.addons_munit = addons_munit->text();
    s.products_munit = products_munit->text();
    s.ingredients_subcat = ingredients_subcat->text();
    s.customers_prefix = customers_prefix->text();
    s.products_prefix = products_prefix->text();
    s.ingredients_prefix = ingredients_prefix->text();
    s.included_prefix = included_prefix->text();
}

// --- Close -----------------------------------------------------------------------------------

void Tvelkaconnector::closeEvent(QCloseEvent* e) {
    // A run keeps working on this window while it lets events run; the close follows its end.
    if (running_) {
        closeAfterRun_ = true;
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void Tvelkaconnector::FormClose() {
    // Until an activation has put the stored settings into the controls, saving the controls
    // would overwrite "velka.ini" with empty texts.
    if (!link_ || !settingsShown_) return;
    // A settings file that cannot be written is reported; the program still closes, so a
    // read-only folder cannot keep it open for good.
    guarded(
        [this] {
            takeSettings();
            link_->settings().saveWindowKeys(link_->cur());
        },
        [this](const QString& text) { showError(text); });
}

// --- Timers ----------------------------------------------------------------------------------

void Tvelkaconnector::armTimer(QTimer* timer, const SpinEdit* minutes) {
    if (const auto ms = sync::timerIntervalMs(minutes->text())) {
        timer->setInterval(*ms);
        timer->start();
    } else {
        timer->stop();
    }
}

void Tvelkaconnector::docs_timeChange() { armTimer(docs_timer, docs_time); }

// Also the change handler of minquantity, and then still reads products_time.
void Tvelkaconnector::products_timeChange() { armTimer(products_timer, products_time); }

void Tvelkaconnector::docs_timerTimer() {
    if (running_) {
        qInfo("Sync docs: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncDocs, history::RunTrigger::timer);
        return;
    }
    nextTrigger_ = history::RunTrigger::timer;
    BitBtn1->click();
    nextTrigger_ = history::RunTrigger::button;
}

void Tvelkaconnector::products_timerTimer() {
    if (running_) {
        qInfo("Sync products: timer tick skipped, a run is in progress");
        if (link_) link_->recordRefusedRun(history::RunKind::syncProducts, history::RunTrigger::timer);
        return;
    }
    nextTrigger_ = history::RunTrigger::timer;
    BitBtn3->click();
    nextTrigger_ = history::RunTrigger::button;
}

// --- Buttons ---------------------------------------------------------------------------------

void Tvelkaconnector::setButtonsEnabled(bool enabled) {
    BitBtn1->setEnabled(enabled);
    BitBtn2->setEnabled(enabled);
    BitBtn3->setEnabled(enabled);
}

void Tvelkaconnector::BitBtn1Click(QObject* Sender) {
    if (!link_) return;
    const bool documents = Sender && Sender->property(tagProperty).toInt() == 1;
    const history::RunTrigger trigger = nextTrigger_;
    // One run at a time: a click or tick handled while a run lets events run starts nothing.
    if (running_ || link_->runInProgress()) {
        qInfo("A run is in progress; no second run was started");
        link_->recordRefusedRun(documents ? history::RunKind::syncDocs : history::RunKind::syncProducts, trigger);
        return;
    }
    takeSettings();

    sync::RunSummary summary;
    {
        ScopedFlag scope(running_);
        setButtonsEnabled(false);
        summary = documents ? link_->get_documents(trigger) : link_->get_products(trigger);
        setButtonsEnabled(true);
    }
    qInfo().noquote() << summary.toText();

    if (closeAfterRun_) {
        close();
        return;
    }
    if (activationAfterRun_) {
        activationAfterRun_ = false;
        FormActivate();
    }
    if (!summary.ok) showError(summary.error);
}

void Tvelkaconnector::BitBtn2Click() {
    if (!link_ || !ui_) return;
    if (ui_->question(u"Reset synchronization dates?"_s, Ui::Answer::no) != Ui::Answer::yes) return;
    guarded([this] { link_->resetSync(history::RunTrigger::button); },
            [this](const QString& text) { showError(text); });
}

void Tvelkaconnector::showError(const QString& text) {
    if (ui_)
        ui_->message(Ui::Icon::error, text);
    else
        qWarning().noquote() << text;
}

}  // namespace velka::app
