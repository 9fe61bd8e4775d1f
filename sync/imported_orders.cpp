/*
 * Stores a pair of fingerprints per document type and POS order in an SQLite table, through a Qt
 * connection that each object owns under its own name. The constructor opens the file and, when it
 * may write, creates the table. find() then reads single orders through one kept query, and
 * remember() replaces the records of a whole group in one transaction. Every failure goes through
 * fail(), which raises with the file's name.
 */
#include "sync/imported_orders.h"

#include "util/errors.h"
#include "util/private_file.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// How long SQLite waits for another process's lock before a statement fails: 10 seconds.
constexpr int busyTimeoutMs = 10000;

// Qt knows connections by name, and adding one under a name in use replaces the older one. The
// counter gives each object its own (velka_orders_1, velka_orders_2), and being atomic it also
// holds across threads.
QString nextConnectionName() {
    static std::atomic<int> serial{0};
    return u"velka_orders_%1"_s.arg(++serial);
}

}  // namespace

QString ImportedOrders::fileIn(const QString& dataFolder) { return dataFolder + u"velka_orders.db"_s; }

ImportedOrders::ImportedOrders(const QString& dataFolder, Writes writes)
    : file_(fileIn(dataFolder)), connection_(nextConnectionName()), writes_(writes) {
    // No connection is added here and open_ stays false, so find() answers that nothing is
    // recorded and the destructor has nothing to remove.
    if (writes_ == Writes::readOnly && !QFileInfo::exists(file_)) return;
    // Created empty and private before SQLite opens it: SQLite gives its journal files the
    // mode of the database file.
    if (!QFileInfo::exists(file_))
        PrivateFile::openForAppend(file_,
                                   u"The record of imported orders %1 cannot be created: %2. Check that this "
                                   "user may write in the data folder."_s);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection_);
    try {
        if (!db.isValid())
            fail(u"cannot be opened"_s, u"the SQLite driver of Qt is missing (Debian package libqt6sql6-sqlite)"_s);
        db.setDatabaseName(file_);
        QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs);
        if (writes_ == Writes::readOnly) options += u";QSQLITE_OPEN_READONLY"_s;
        db.setConnectOptions(options);
        if (!db.open()) fail(u"cannot be opened"_s, db.lastError().text());
        open_ = true;
        // A read-only connection cannot create the table, so find() has to cope with a file that
        // lacks it.
        if (writes_ == Writes::write) {
            QSqlQuery query(db);
            for (const QString& statement : {u"PRAGMA journal_mode = WAL"_s,
                                             uR"(CREATE TABLE IF NOT EXISTS imported_orders (
                        document_type INTEGER NOT NULL,
                        order_id TEXT NOT NULL,
                        pos_fingerprint TEXT NOT NULL,
                        erp_fingerprint TEXT NOT NULL,
                        imported TEXT NOT NULL,
                        PRIMARY KEY (document_type, order_id)))"_s})
                if (!query.exec(statement)) fail(u"cannot be written"_s, query.lastError().text());
        }
    } catch (...) {
        db.close();
        // The destructor does not run when the constructor throws, so the connection is removed
        // here. The handle is emptied first because Qt requires that none is left when
        // removeDatabase() is called.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        throw;
    }
}

ImportedOrders::~ImportedOrders() {
    // The kept query refers to the connection and must be gone before it is closed and removed.
    findQuery_.reset();
    if (!QSqlDatabase::contains(connection_)) return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

// Passing the three texts to one arg() call fills them in a single pass, so a "%1" inside a path
// or cause is not taken for a placeholder.
void ImportedOrders::fail(const QString& what, const QString& cause) const {
    throw FileError(
        u"The record of imported orders %1 %2: %3. Move the file away if it is damaged: the orders it named are "
        "then compared with their ERP documents once."_s.arg(file_, what, cause.trimmed()));
}

std::optional<ImportedOrder> ImportedOrders::find(int documentType, const QString& orderId) const {
    if (!open_) return std::nullopt;
    // Prepared once: the catch-up looks up every order of its range.
    if (!findQuery_) {
        findQuery_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!findQuery_->prepare(u"SELECT pos_fingerprint, erp_fingerprint FROM imported_orders "
                                 "WHERE document_type = ? AND order_id = ?"_s)) {
            // The text is copied before the reset destroys the query that holds it. With the query
            // gone, the next find() prepares it afresh instead of running a statement that failed.
            const QString error = findQuery_->lastError().text();
            findQuery_.reset();
            // A dry run on a folder whose file has no table yet reads it as empty.
            if (writes_ == Writes::readOnly && error.contains(u"no such table"_s)) return std::nullopt;
            fail(u"cannot be read"_s, error);
        }
    }
    QSqlQuery& query = *findQuery_;
    query.addBindValue(documentType);
    query.addBindValue(orderId);
    if (!query.exec()) fail(u"cannot be read"_s, query.lastError().text());
    std::optional<ImportedOrder> found;
    if (query.next()) found = ImportedOrder{query.value(0).toString(), query.value(1).toString()};
    // Ends the SELECT once its values are copied, so the kept query holds no read lock between
    // calls and can be bound again.
    query.finish();
    return found;
}

void ImportedOrders::remember(int documentType, const std::vector<std::pair<QString, ImportedOrder>>& orders,
                              const QDateTime& when) {
    // No check of open_ is needed past this point: in write mode the constructor either opened the
    // file or threw.
    if (writes_ == Writes::readOnly || orders.empty()) return;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // One transaction for the group: the file is synced once, not once per order.
    if (!db.transaction()) fail(u"cannot be written"_s, db.lastError().text());
    try {
        QSqlQuery query(db);
        if (!query.prepare(u"INSERT OR REPLACE INTO imported_orders (document_type, order_id, pos_fingerprint, "
                           "erp_fingerprint, imported) VALUES (?, ?, ?, ?, ?)"_s))
            fail(u"cannot be written"_s, query.lastError().text());
        const QString imported = when.toUTC().toString(Qt::ISODate);
        // The values bind by position, in the order of the column list above. An order that occurs
        // twice in the group keeps its last entry, because the primary key makes the second insert
        // replace the first.
        for (const auto& [orderId, order] : orders) {
            query.addBindValue(documentType);
            query.addBindValue(orderId);
            query.addBindValue(order.posFingerprint);
            query.addBindValue(order.erpFingerprint);
            query.addBindValue(imported);
            if (!query.exec()) fail(u"cannot be written"_s, query.lastError().text());
        }
        if (!db.commit()) fail(u"cannot be written"_s, db.lastError().text());
    } catch (...) {
        // Undoes the whole group, so after an exception the file holds the records it had before
        // the call.
        db.rollback();
        throw;
    }
}

}  // namespace velka::sync
