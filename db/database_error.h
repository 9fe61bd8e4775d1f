// The one exception type of the data-access layer. Server errors keep the server's own
// message text (for the log and the user), their kind (what callers decide by), the SQL that
// failed and whether the connection is still usable. Layer errors (closed dataset, missing field, wrong state) use
// the same type with their own class name.
#pragma once

#include "util/errors.h"

#include <optional>

namespace velka::db {

// A text that a character set cannot hold: the connection's (found before sending) or the
// database's (the server could not convert a text it was sent or is sending). Each layer adds
// what it knows; the message says it all.
struct TextFault {
    QString charset;    // the set that lacks the character; empty when the server did not say
    QString character;  // the first character it lacks; empty when not known
    QString text;       // the whole text, when known
    int parameter = 0;  // 1-based statement parameter that carried it, 0 when unknown
    QString table;      // the table, field and row the dataset layer was writing, when known
    QString field;
    QString row;            // e.g. "Aa" = 17
    QString advice;         // what to change when a setting chose the set
    QString serverMessage;  // the server's own words, when it reported the fault

    // "The character ... of field ... in table ... (row ...) cannot be stored: ..." plus advice.
    QString describe() const;
};
// What kind of trouble an error is: for a server error read from its status codes, in one
// place (db/fb_status.cpp); for an error of this layer given where it is raised. Callers
// switch on the kind, never on the message text.
//   connectionLost   the attachment is gone, or the database cannot be reached or opened
//   loginRefused     the server refused the user name or password
//   missingObject    a table, column, generator or procedure the statement names does not exist
//                    (also a field the dataset declares that its table lacks)
//   lockConflict, updateConflict, deadlock, lockTimeout
//                    another transaction held or changed the row: the work may succeed when its
//                    transaction is run again (Firebird 3 words a row wait that timed out as an
//                    update conflict; lockTimeout comes from table reservations)
//   uniqueViolation  a unique or primary key would be repeated
//   foreignKeyViolation  a row refers to a missing row, or is referred to by another
//   conversion       a value does not convert (a text that is no number, a character the set
//                    lacks, a text too long for its column, an arithmetic overflow)
//   notOpen          a dataset used while closed (its opening failed or never happened)
//   other            anything else
enum class ErrorKind {
    other,
    connectionLost,
    loginRefused,
    missingObject,
    lockConflict,
    updateConflict,
    deadlock,
    lockTimeout,
    uniqueViolation,
    foreignKeyViolation,
    conversion,
    notOpen,
};

class DatabaseError : public velka::Error {
public:
    // Class names: "EIBCError" for errors the server or client reports, "EDatabaseError" for
    // errors of the layer itself (closed dataset, missing field, wrong dataset state).
    static inline const QString serverClass = QStringLiteral("EIBCError");
    static inline const QString layerClass = QStringLiteral("EDatabaseError");

    DatabaseError(QString className, QString message, QString sql = {}, long errorCode = 0, bool connectionLost = false,
                  ErrorKind kind = ErrorKind::other)
        : velka::Error(std::move(className), std::move(message)),
          sql_(std::move(sql)),
          errorCode_(errorCode),
          connectionLost_(connectionLost),
          kind_(connectionLost ? ErrorKind::connectionLost : kind) {}

    // An error of the layer itself (class "EDatabaseError").
    static DatabaseError layer(QString message, ErrorKind kind = ErrorKind::other) {
        return DatabaseError(layerClass, std::move(message), {}, 0, false, kind);
    }

    const QString& sql() const { return sql_; }
    // The Firebird error code (isc_...), 0 for layer errors.
    long errorCode() const { return errorCode_; }
    // True when the error means the attachment is gone (network error, shutdown, killed).
    bool connectionLost() const { return connectionLost_; }
    ErrorKind kind() const { return kind_; }
    // True when another transaction held or changed the row (lock conflict, update conflict,
    // deadlock, lock time-out).
    bool isConcurrencyConflict() const {
        return kind_ == ErrorKind::lockConflict || kind_ == ErrorKind::updateConflict || kind_ == ErrorKind::deadlock ||
               kind_ == ErrorKind::lockTimeout;
    }

    // Set when a text could not be stored because a character set lacks one of its characters.
    const std::optional<TextFault>& textFault() const { return textFault_; }
    // An error for `fault`: its message is fault.describe(), code and SQL stay as this one's.
    DatabaseError withTextFault(TextFault fault) const {
        DatabaseError error(className(), fault.describe(), sql_, errorCode_, connectionLost_, kind_);
        error.textFault_ = std::move(fault);
        return error;
    }
    // A character set that cannot hold a text, found before anything was sent.
    static DatabaseError cannotHold(TextFault fault) {
        return DatabaseError::layer(QString()).withTextFault(std::move(fault));
    }

private:
    QString sql_;
    long errorCode_;
    bool connectionLost_;
    std::optional<TextFault> textFault_;
    ErrorKind kind_;
};

inline QString TextFault::describe() const {
    QString where;
    if (!field.isEmpty()) where = QStringLiteral(" of field \"%1\"").arg(field);
    if (!table.isEmpty()) where += QStringLiteral(" in table \"%1\"").arg(table);
    if (!row.isEmpty()) where += QStringLiteral(" (row %1)").arg(row);
    if (field.isEmpty() && parameter > 0) where += QStringLiteral(" of parameter %1").arg(parameter);
    QString message;
    if (!character.isEmpty()) {
        const char32_t code = character.size() > 1 && character[0].isHighSurrogate()
                                  ? QChar::surrogateToUcs4(character[0], character[1])
                                  : char32_t(character[0].unicode());
        message = QStringLiteral(
                      "The character \"%1\" (U+%2)%3 cannot be stored: the character set %4 has no such "
                      "character")
                      .arg(character)
                      .arg(uint(code), 4, 16, QLatin1Char('0'))
                      .arg(where, charset);
    } else {
        message = QStringLiteral(
                      "A text%1 cannot be converted between the database's character set and the "
                      "connection's: one of them has no such character")
                      .arg(where);
    }
    if (!text.isEmpty()) message += QStringLiteral(". The text: \"%1\"").arg(text);
    message += QLatin1Char('.');
    if (!advice.isEmpty()) message += QLatin1Char(' ') + advice;
    if (!serverMessage.isEmpty()) message += QStringLiteral(" The database answered: ") + serverMessage;
    return message;
}

}  // namespace velka::db
