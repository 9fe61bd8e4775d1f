// The one exception type of the data-access layer. Server errors keep the server's own
// message text (the error handling classifies by it), the SQL that failed and whether the
// connection is still usable. Layer errors (closed dataset, missing field, wrong state) use
// the same type with their own class name.
#pragma once

#include "util/errors.h"

namespace velka::db {

// What kind of trouble a server error is, read from its status codes (db/fb_status.cpp).
// lockConflict, updateConflict, deadlock and lockTimeout mean another transaction held or
// changed the row: the work may succeed when its transaction is run again. (Firebird 3 words
// a row wait that timed out as an update conflict; lockTimeout comes from table reservations.)
enum class ErrorKind { general, connectionLost, lockConflict, updateConflict, deadlock, lockTimeout };

class DatabaseError : public velka::Error {
public:
    // Class names: "EIBCError" for errors the server or client reports, "EDatabaseError" for
    // errors of the layer itself (closed dataset, missing field, wrong dataset state).
    static inline const QString serverClass = QStringLiteral("EIBCError");
    static inline const QString layerClass = QStringLiteral("EDatabaseError");

    DatabaseError(QString className, QString message, QString sql = {}, long errorCode = 0,
                  bool connectionLost = false, ErrorKind kind = ErrorKind::general)
        : velka::Error(std::move(className), std::move(message)),
          sql_(std::move(sql)),
          errorCode_(errorCode),
          connectionLost_(connectionLost),
          kind_(connectionLost ? ErrorKind::connectionLost : kind) {}

    // An error of the layer itself (class "EDatabaseError").
    static DatabaseError layer(QString message) { return DatabaseError(layerClass, std::move(message)); }

    const QString& sql() const { return sql_; }
    // The Firebird error code (isc_...), 0 for layer errors.
    long errorCode() const { return errorCode_; }
    // True when the error means the attachment is gone (network error, shutdown, killed).
    bool connectionLost() const { return connectionLost_; }
    ErrorKind kind() const { return kind_; }
    // True when another transaction held or changed the row (lock conflict, update conflict,
    // deadlock, lock time-out).
    bool isConcurrencyConflict() const {
        return kind_ == ErrorKind::lockConflict || kind_ == ErrorKind::updateConflict ||
               kind_ == ErrorKind::deadlock || kind_ == ErrorKind::lockTimeout;
    }

private:
    QString sql_;
    long errorCode_;
    bool connectionLost_;
    ErrorKind kind_;
};

}  // namespace velka::db
