// The one exception type of the data-access layer. Server errors keep the server's own
// message text (the error handling classifies by it), the SQL that failed and whether the
// connection is still usable. Layer errors (closed dataset, missing field, wrong state) use
// the same type with their own class name.
#pragma once

#include "util/errors.h"

namespace velka::db {

class DatabaseError : public velka::Error {
public:
    // Class names: "EIBCError" for errors the server or client reports, "EDatabaseError" for
    // errors of the layer itself (closed dataset, missing field, wrong dataset state).
    static inline const QString serverClass = QStringLiteral("EIBCError");
    static inline const QString layerClass = QStringLiteral("EDatabaseError");

    DatabaseError(QString className, QString message, QString sql = {}, long errorCode = 0,
                  bool connectionLost = false)
        : velka::Error(std::move(className), std::move(message)),
          sql_(std::move(sql)),
          errorCode_(errorCode),
          connectionLost_(connectionLost) {}

    // An error of the layer itself (class "EDatabaseError").
    static DatabaseError layer(QString message) { return DatabaseError(layerClass, std::move(message)); }

    const QString& sql() const { return sql_; }
    // The Firebird error code (isc_...), 0 for layer errors.
    long errorCode() const { return errorCode_; }
    // True when the error means the attachment is gone (network error, shutdown, killed).
    bool connectionLost() const { return connectionLost_; }

private:
    QString sql_;
    long errorCode_;
    bool connectionLost_;
};

}  // namespace velka::db
