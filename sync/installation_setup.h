// The first setup of a data folder: where the ERP and the POS databases are, each tried before
// it is written, and whether the folder's settings name both at all. The desktop program's setup
// view and `velkaconnector-cli setup` share it, so both write the same keys the same way.
#pragma once

#include <QString>

namespace velka::sync {

// One database as the setup asks for it.
struct DatabaseChoice {
    QString server;  // host name or address; empty: a local file that the embedded engine opens
    int port = 3050;
    QString path;  // the database file: its path on the server, or a local file
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString library;  // the Firebird client library; empty: the system's
    QString charset;  // ERP only: the connection's character set, the database's own
};

struct ConnectionTest {
    bool ok = false;
    QString message;  // what was found, or what is wrong and what to do
    QString charset;  // the database's own character set (ERP), when it could be read
};

// Opens the database and checks that it is the ERP's (it has the customers' table "pelates");
// reads its character set. Never raises: a failure is in the result, said plainly.
ConnectionTest testErpDatabase(const DatabaseChoice& erp);
// The same for the POS database (table CUSTOMERS), always over UTF-8.
ConnectionTest testPosDatabase(const DatabaseChoice& pos);

// What settings.ini [DB] and velka.ini [General] of `dataFolder` (ending with "/") say now,
// with the defaults for keys they lack. Raises FileOpenError when a file cannot be read.
DatabaseChoice erpChoiceIn(const QString& dataFolder);
DatabaseChoice posChoiceIn(const QString& dataFolder);
// Writes the choice into settings.ini [DB] (path, port, username, password, charset, library,
// force=0) or velka.ini [General] (dbserver, dbport, dbdatabase, dbusername, dbpassword,
// dblibrary); other keys stay as they are, a new file is readable by its owner only. Raises
// FileError naming the file when it cannot be written.
void saveErpChoice(const QString& dataFolder, const DatabaseChoice& erp);
void savePosChoice(const QString& dataFolder, const DatabaseChoice& pos);

// Empty when the settings of `dataFolder` name an ERP database (settings.ini, or the ERP's own
// dbs/main.fdb beside it) and a POS database (velka.ini "dbdatabase"); otherwise what is missing
// and where it goes. Never raises.
QString settingsProblem(const QString& dataFolder);

// The ERP path as settings.ini [DB] "path" holds it: "host:/path" or the local file.
QString erpPathSetting(const DatabaseChoice& erp);

}  // namespace velka::sync
