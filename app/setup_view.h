// The setup view: what the desktop program shows instead of ending when the data folder's
// settings name no usable ERP or POS database. It shows the data folder in use and why the view
// opened, asks for the ERP database (a local file or a server with its port, user, password and
// character set, the set read from the database itself) and the POS database, each with "Test
// connection", and writes settings.ini and velka.ini once both connections work. The program
// then starts as usual and shows the installation's checks and the main window.
#pragma once

#include "sync/installation_setup.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velka::app {

class SetupView : public QDialog {
    Q_OBJECT
public:
    // The fields of one database.
    struct DatabaseFields {
        QLineEdit* server = nullptr;  // empty: a local file
        QSpinBox* port = nullptr;
        QLineEdit* path = nullptr;
        QPushButton* browse = nullptr;
        QLineEdit* user = nullptr;
        QLineEdit* password = nullptr;
        QComboBox* charset = nullptr;  // ERP only
        QPushButton* test = nullptr;
        QLabel* result = nullptr;

        sync::DatabaseChoice choice() const;
        void show(const sync::DatabaseChoice& choice);
    };

    // `dataFolder` ends with "/"; `how` says which rule chose it; `problem` why the view opens.
    SetupView(const QString& dataFolder, const QString& how, const QString& problem, QWidget* parent = nullptr);

    DatabaseFields erp;
    DatabaseFields pos;
    QLabel* problem = nullptr;
    QLabel* folder = nullptr;
    QPushButton* saveButton = nullptr;  // "Save and check installation"
    QPushButton* quitButton = nullptr;

    // "Test connection" of either database; true when it connected. The ERP's takes the
    // database's character set into its field.
    bool testErp();
    bool testPos();
    // Tests both and, when both work, writes the files and accepts the view.
    void save();

private:
    QWidget* buildDatabaseGroup(DatabaseFields& fields, const QString& title, bool withCharset);
    void showResult(QLabel* label, const sync::ConnectionTest& test);

    QString dataFolder_;
};

}  // namespace velka::app
