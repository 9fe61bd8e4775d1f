/*
 * Builds the setup dialog and carries its values between the widgets and the data folder's
 * settings. The constructor builds both database groups first, then fills them from the stored
 * choices, because show() writes straight into widgets that buildDatabaseGroup() creates. A test
 * takes a snapshot of its group with choice(), passes it to the sync functions and writes the
 * outcome into that group's result label. save() repeats both tests and writes the choices only
 * when both succeed, so the dialog is accepted only with settings that have just connected.
 */
#include "app/setup_view.h"

#include "util/errors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

// The character sets an ERP database is made with; the database's own comes first after a test.
const QStringList charsets{u"UTF8"_s, u"WIN1253"_s, u"ISO8859_7"_s, u"ISO8859_1"_s};

}  // namespace

// Server, path, user and character set lose blanks at their ends; the password is taken exactly as
// typed, since a blank can belong to it. Without a character set box, as in the POS group, the
// charset keeps the default of DatabaseChoice.
sync::DatabaseChoice SetupView::DatabaseFields::choice() const {
    sync::DatabaseChoice c;
    c.server = server->text().trimmed();
    c.port = port->value();
    c.path = path->text().trimmed();
    c.user = user->text().trimmed();
    c.password = password->text();
    if (charset) c.charset = charset->currentText().trimmed();
    return c;
}

void SetupView::DatabaseFields::show(const sync::DatabaseChoice& c) {
    server->setText(c.server);
    // A port of 0 or less counts as not set and shows as 3050, the value the group is also built
    // with.
    port->setValue(c.port > 0 ? c.port : 3050);
    path->setText(c.path);
    user->setText(c.user);
    password->setText(c.password);
    // An empty character set leaves the box on its present entry. The box is editable, so a name
    // outside the list is shown as well.
    if (charset && !c.charset.isEmpty()) charset->setCurrentText(c.charset);
}

SetupView::SetupView(const QString& dataFolder, const QString& how, const QString& problemText, QWidget* parent)
    : QDialog(parent), dataFolder_(dataFolder) {
    setWindowTitle(u"velka connector: setup"_s);
    setObjectName(u"SetupView"_s);
    auto* layout = new QVBoxLayout(this);

    // The problem text is escaped because the label mixes it with bold markup; a "<" in an error
    // would otherwise be read as a tag.
    problem = new QLabel(u"<b>The connector is not set up yet.</b> %1"_s.arg(problemText.toHtmlEscaped()));
    problem->setWordWrap(true);
    problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(problem);

    // Both values go in through one arg() call, so a "%2" that happens to be in the folder's path
    // is not taken for a placeholder.
    folder = new QLabel(
        u"Data folder: <b>%1</b> (%2). The settings below are written to settings.ini and "
        "velka.ini there, readable by you only."_s.arg(QDir::toNativeSeparators(dataFolder).toHtmlEscaped(),
                                                       how.toHtmlEscaped()));
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);

    layout->addWidget(buildDatabaseGroup(erp, u"ERP database"_s, true));
    layout->addWidget(buildDatabaseGroup(pos, u"POS database"_s, false));

    auto* buttons = new QDialogButtonBox;
    saveButton = buttons->addButton(u"Save and check installation"_s, QDialogButtonBox::AcceptRole);
    quitButton = buttons->addButton(u"Quit"_s, QDialogButtonBox::RejectRole);
    saveButton->setDefault(true);
    // The click goes to save() and not to accept(), so a failed test or write leaves the dialog
    // open with its fields intact.
    connect(saveButton, &QPushButton::clicked, this, &SetupView::save);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // What the files say now: a broken setting is shown to be corrected, not typed again.
    try {
        // Both reads share one try block: if the ERP read throws, the POS fields keep the values
        // they were built with; if the POS read throws, the ERP fields stay filled.
        erp.show(sync::erpChoiceIn(dataFolder));
        pos.show(sync::posChoiceIn(dataFolder));
    } catch (const std::exception& e) {
        erp.result->setText(errorMessage(e));
    }
    connect(erp.test, &QPushButton::clicked, this, &SetupView::testErp);
    connect(pos.test, &QPushButton::clicked, this, &SetupView::testPos);
    resize(620, sizeHint().height());
}

// Creates the widgets and stores their pointers in `fields`, which must be one of the dialog's
// members because the pointers are used long after this call. The widgets belong to the returned
// group once its layout holds them, and the group to the dialog once the caller adds it.
QWidget* SetupView::buildDatabaseGroup(DatabaseFields& fields, const QString& title, bool withCharset) {
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    fields.server = new QLineEdit;
    fields.server->setPlaceholderText(u"empty: a file on this computer, opened without a server"_s);
    fields.port = new QSpinBox;
    fields.port->setRange(1, 65535);
    fields.port->setValue(3050);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(fields.server, 1);
    serverRow->addWidget(new QLabel(u"Port"_s));
    serverRow->addWidget(fields.port);
    form->addRow(u"Server"_s, serverRow);

    fields.path = new QLineEdit;
    fields.path->setPlaceholderText(u"the database file (on the server: its path there)"_s);
    fields.browse = new QPushButton(u"Browse..."_s);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(fields.path, 1);
    pathRow->addWidget(fields.browse);
    form->addRow(u"Database"_s, pathRow);
    // The lambda copies this pointer, so it does not depend on the reference parameter after the
    // function has returned.
    QLineEdit* path = fields.path;
    connect(fields.browse, &QPushButton::clicked, this, [this, path] {
        const QString file = QFileDialog::getOpenFileName(this, u"The database file"_s, path->text(),
                                                          u"Firebird databases (*.fdb *.FDB *.gdb);;All files (*)"_s);
        // A cancelled file dialog returns an empty name, and the path already entered stays.
        if (!file.isEmpty()) path->setText(file);
    });

    fields.user = new QLineEdit;
    form->addRow(u"User"_s, fields.user);
    fields.password = new QLineEdit;
    fields.password->setEchoMode(QLineEdit::Password);
    form->addRow(u"Password"_s, fields.password);
    if (withCharset) {
        fields.charset = new QComboBox;
        fields.charset->setEditable(true);
        fields.charset->addItems(charsets);
        fields.charset->setToolTip(u"The database's own character set; Test connection reads it."_s);
        form->addRow(u"Character set"_s, fields.charset);
    }
    fields.test = new QPushButton(u"Test connection"_s);
    fields.result = new QLabel;
    fields.result->setWordWrap(true);
    fields.result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(fields.test, fields.result);
    return group;
}

// The red colour is what the "marked in red" text in save() refers to, so change the two together.
void SetupView::showResult(QLabel* label, const sync::ConnectionTest& test) {
    label->setText(test.message);
    label->setStyleSheet(test.ok ? u"color: #1b6e20;"_s : u"color: #b00020;"_s);
}

bool SetupView::testErp() {
    const sync::ConnectionTest test = sync::testErpDatabase(erp.choice());
    // Runs before the result is shown and whatever test.ok says. A later choice() therefore
    // returns the character set the database reported, not the one first selected.
    if (!test.charset.isEmpty()) erp.charset->setCurrentText(test.charset);
    showResult(erp.result, test);
    return test.ok;
}

bool SetupView::testPos() {
    const sync::ConnectionTest test = sync::testPosDatabase(pos.choice());
    showResult(pos.result, test);
    return test.ok;
}

void SetupView::save() {
    // Both tests run before either result is looked at, so one save attempt marks every database
    // that fails.
    const bool erpOk = testErp();
    const bool posOk = testPos();
    if (!erpOk || !posOk) {
        problem->setText(u"<b>Not saved:</b> correct the database marked in red, then save again."_s);
        return;
    }
    try {
        // choice() is read again after the tests, so the character set that testErp() put into the
        // box is the one saved.
        sync::saveErpChoice(dataFolder_, erp.choice());
        sync::savePosChoice(dataFolder_, pos.choice());
    } catch (const std::exception& e) {
        problem->setText(u"<b>Not saved:</b> %1"_s.arg(errorMessage(e).toHtmlEscaped()));
        return;
    }
    accept();
}

}  // namespace velka::app
