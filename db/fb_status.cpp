#include "db/fb_status.h"

#include "db/text_codec.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace velka::db {

bool isConnectionLostCode(long code) {
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_conn_lost:
    case isc_bad_db_handle: return true;
    default: return false;
    }
}

namespace {

// The most telling kind among the codes of one status vector. A time-out or an update conflict
// comes with "deadlock" as its first code, so they rank above it; a violated key or a failed
// conversion comes after a general code ("violation of ... constraint", "arithmetic exception").
ErrorKind kindOf(const std::vector<long>& codes) {
    auto has = [&](std::initializer_list<long> wanted) {
        return std::any_of(codes.begin(), codes.end(),
                           [&](long code) { return std::find(wanted.begin(), wanted.end(), code) != wanted.end(); });
    };
    if (std::any_of(codes.begin(), codes.end(), isConnectionLostCode)) return ErrorKind::connectionLost;
    // The database cannot be opened or reached at all.
    if (has({isc_io_error, isc_io_open_err, isc_network_error, isc_net_connect_err, isc_net_lookup_err, isc_unavailable,
             isc_shutinprog, isc_bad_trans_handle}))
        return ErrorKind::connectionLost;
    if (has({isc_login, isc_login_error})) return ErrorKind::loginRefused;
    if (has({isc_lock_timeout})) return ErrorKind::lockTimeout;
    if (has({isc_lock_conflict})) return ErrorKind::lockConflict;
    if (has({isc_update_conflict})) return ErrorKind::updateConflict;
    if (has({isc_deadlock})) return ErrorKind::deadlock;
    if (has({isc_dsql_relation_err, isc_dsql_field_err, isc_dsql_procedure_err, isc_dsql_function_err,
             isc_dsql_column_pos_err, isc_relnotdef, isc_fldnotdef, isc_gennotdef, isc_dyn_gen_not_found,
             isc_dyn_column_does_not_exist}))
        return ErrorKind::missingObject;
    if (has({isc_unique_key_violation, isc_no_dup})) return ErrorKind::uniqueViolation;
    if (has({isc_foreign_key})) return ErrorKind::foreignKeyViolation;
    if (has({isc_convert_error, isc_transliteration_failed, isc_string_truncation, isc_arith_except}))
        return ErrorKind::conversion;
    return ErrorKind::other;
}

}  // namespace

DatabaseError statusToError(Firebird::IUtil* util, const Firebird::IStatus* status, const QString& sql,
                            const TextCodec* codec) {
    const intptr_t* vector = status->getErrors();
    long firstCode = 0;
    bool lost = false;
    bool transliteration = false;
    std::vector<long> codes;
    for (int i = 0; vector[i] != isc_arg_end;) {
        const intptr_t kind = vector[i];
        if (kind == isc_arg_gds) {
            const long code = long(vector[i + 1]);
            if (firstCode == 0) firstCode = code;
            codes.push_back(code);
            lost = lost || isConnectionLostCode(code);
            transliteration = transliteration || code == isc_transliteration_failed;
        }
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    std::vector<char> buffer(4096);
    util->formatStatus(buffer.data(), unsigned(buffer.size()), const_cast<Firebird::IStatus*>(status));
    const QByteArray bytes(buffer.data());
    QString message = (codec ? codec->decode(bytes) : QString::fromUtf8(bytes)).trimmed();
    if (message.isEmpty()) message = QStringLiteral("Unknown Firebird error %1").arg(firstCode);
    DatabaseError error(DatabaseError::serverClass, message, sql, firstCode, lost, kindOf(codes));
    if (!transliteration) return error;
    // The server could not convert a text into a column's character set; the dataset layer
    // finds which field it was. The server's own words stay in the message.
    TextFault fault;
    fault.serverMessage = message;
    return error.withTextFault(std::move(fault));
}

}  // namespace velka::db
