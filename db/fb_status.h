// The one place that turns a Firebird status vector into a DatabaseError: the message as the
// server words it (IUtil::formatStatus), the first isc error code, whether the attachment is
// gone, and the SQL that failed. Private to the data-access layer.
#pragma once

#include "db/database_error.h"

namespace Firebird {
class IStatus;
class IUtil;
}  // namespace Firebird

namespace velka::db {

class TextCodec;

// `codec`: the connection's character set, in which the server words the values and names it
// quotes (null before a connection exists: UTF-8).
DatabaseError statusToError(Firebird::IUtil* util, const Firebird::IStatus* status, const QString& sql = {},
                            const TextCodec* codec = nullptr);

// True for the error codes that mean the attachment can no longer be used.
bool isConnectionLostCode(long code);

}  // namespace velka::db
