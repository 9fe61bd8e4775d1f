/*
 * Translates between Firebird's message buffers and QVariant values, in both directions. For
 * results, readableOutput picks a format the client library and this code can read, layoutOf turns
 * its metadata into offsets, describeColumns names the columns and decodeField reads one value
 * from a row. For parameters, InputMessage::build chooses a format from the values, then fills a
 * buffer laid out in that format; InputFormats keeps the last format between calls so that it is
 * rebuilt only when it changes. BLOB contents travel apart from the message, which holds only
 * their IDs.
 */
#include "db/fb_message.h"

#include "db/database_error.h"
#include "db/fb4_types.h"
#include "db/text_codec.h"
#include "db/value_convert.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace velka::db {

namespace {

// ISC_DATE counts days from this date, so 1858-11-18 is 1 and earlier dates are negative.
const QDate kFirebirdDayZero(1858, 11, 17);
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
// The longest VARCHAR Firebird takes, in bytes and not in characters.
constexpr int kMaxVarchar = 32765;

// Fields are copied out with memcpy because a pointer into a byte buffer may not be aligned for T,
// and reading through a cast pointer would break the aliasing rules.
template <class T>
T load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void store(unsigned char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// A FLOAT column holds a single-precision number; widening it bit for bit would turn a price of
// 0.2 into 0.200000002980232. It is read as the shortest decimal that gives the same single.
double widen(float value) {
    // Infinities and NaN have no decimal digits to go through.
    if (!std::isfinite(value)) return double(value);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = double(value);
    std::from_chars(text, written.ptr, result);
    return result;
}

// Scales are negative powers of ten: raw 12345 with scale -2 is divided by 100 and gives 123.45.
double scaled(qint64 raw, int scale) { return scale == 0 ? double(raw) : double(raw) / std::pow(10.0, -scale); }

QDate toDate(ISC_DATE days) { return kFirebirdDayZero.addDays(days); }
// ISC_TIME counts ten-thousandths of a second, ten to a millisecond: 36000000 units are 3600000
// ms, or 01:00. Digits below the millisecond are dropped.
QTime toTime(ISC_TIME units) { return QTime(0, 0).addMSecs(int(units / 10)); }
ISC_DATE fromDate(const QDate& date) { return ISC_DATE(kFirebirdDayZero.daysTo(date)); }
ISC_TIME fromTime(const QTime& time) { return ISC_TIME(time.msecsSinceStartOfDay()) * 10; }

DataType typeOf(const FieldLayout& f) {
    switch (f.type) {
    // A negative scale marks a NUMERIC or DECIMAL stored as an integer. It is reported as floating
    // because decodeField gives it as a double; the two switches have to agree.
    case SQL_SHORT: return f.scale < 0 ? DataType::floating : DataType::smallint;
    case SQL_LONG: return f.scale < 0 ? DataType::floating : DataType::integer;
    case SQL_INT64:
    case fb4::int128: return f.scale < 0 ? DataType::floating : DataType::bigint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case fb4::decFloat16:
    case fb4::decFloat34: return DataType::floating;
    case SQL_BOOLEAN: return DataType::boolean;
    case SQL_TYPE_DATE: return DataType::date;
    case SQL_TYPE_TIME:
    case fb4::timeTz:
    case fb4::timeTzEx: return DataType::time;
    case SQL_TIMESTAMP:
    case fb4::timestampTz:
    case fb4::timestampTzEx: return DataType::dateTime;
    case SQL_TEXT: return DataType::fixedText;
    case SQL_VARYING: return DataType::text;
    case SQL_BLOB: return f.subType == 1 ? DataType::memo : DataType::blob;
    default: return DataType::blob;
    }
}

// Column lengths are described in bytes, and this is the divisor that turns them into characters.
// NONE and OCTETS count one byte for each character; sets not listed here take the widest
// character of the connection's codec.
int bytesPerChar(unsigned charset, const TextCodec& codec) {
    switch (charset) {
    case kCharsetNone:
    case kCharsetOctets: return 1;
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return codec.maxBytesPerChar();
    }
}

QByteArray writeBlob(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction, const QByteArray& bytes, ISC_QUAD* id) {
    // Creates the BLOB in the given transaction and puts its new ID in `id`. Empty bytes skip the
    // loop and still make a BLOB, one of length zero.
    Firebird::IBlob* blob = attachment->createBlob(status, transaction, id, 0, nullptr);
    try {
        for (qsizetype at = 0; at < bytes.size();) {
            // A segment's length has to fit in 16 bits, so the contents go in pieces: 100000 bytes
            // become three of 32768 and one of 1696.
            const unsigned chunk = unsigned(std::min<qsizetype>(bytes.size() - at, 32768));
            blob->putSegment(status, chunk, bytes.constData() + at);
            at += chunk;
        }
        blob->close(status);
    } catch (...) {
        // A successful close frees the interface itself, so release is called only when a step
        // failed.
        blob->release();
        throw;
    }
    return bytes;
}

}  // namespace

MessageLayout layoutOf(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* metadata) {
    MessageLayout layout;
    // No metadata gives an empty layout, with no fields and length zero.
    if (!metadata) return layout;
    const unsigned count = metadata->getCount(status);
    layout.fields.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        FieldLayout f;
        // The lowest bit of a type code only says that the field is nullable. It is removed here
        // so that the switches on f.type need one case for each type.
        f.type = metadata->getType(status, i) & ~1u;
        f.subType = metadata->getSubType(status, i);
        f.scale = metadata->getScale(status, i);
        f.length = metadata->getLength(status, i);
        f.charset = metadata->getCharSet(status, i);
        f.offset = metadata->getOffset(status, i);
        f.nullOffset = metadata->getNullOffset(status, i);
        layout.fields.push_back(f);
    }
    // The whole message, null indicators included: the size a buffer needs before a row or a set
    // of parameters can go into it.
    layout.length = metadata->getMessageLength(status);
    return layout;
}

std::vector<ColumnInfo> describeColumns(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* metadata,
                                        const MessageLayout& layout, const TextCodec& codec) {
    std::vector<ColumnInfo> columns;
    for (unsigned i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& f = layout.fields[i];
        ColumnInfo c;
        // Names come in the connection character set, like the data.
        c.name = codec.decode(QByteArray(metadata->getAlias(status, i)));
        // The alias is what the query calls the column; the field name stands in when the alias is
        // empty.
        if (c.name.isEmpty()) c.name = codec.decode(QByteArray(metadata->getField(status, i)));
        c.relation = codec.decode(QByteArray(metadata->getRelation(status, i)));
        c.type = typeOf(f);
        // The size in characters: a UTF8 column described with 40 bytes gets 10. Columns that are
        // not text keep the default size.
        if (f.type == SQL_TEXT || f.type == SQL_VARYING) c.size = int(f.length) / bytesPerChar(f.charset, codec);
        c.nullable = metadata->isNullable(status, i);
        columns.push_back(c);
    }
    return columns;
}

QVariant decodeField(const FieldLayout& f, const unsigned char* buffer, const TextCodec& codec) {
    // Each field has a 16-bit indicator apart from its data, and any value but zero means NULL.
    // The data bytes are not looked at then, since they mean nothing.
    if (load<short>(buffer + f.nullOffset) != 0) return {};
    const unsigned char* p = buffer + f.offset;
    switch (f.type) {
    case SQL_SHORT:
        return f.scale < 0 ? QVariant(scaled(load<ISC_SHORT>(p), f.scale)) : QVariant(int(load<ISC_SHORT>(p)));
    case SQL_LONG: return f.scale < 0 ? QVariant(scaled(load<ISC_LONG>(p), f.scale)) : QVariant(int(load<ISC_LONG>(p)));
    case SQL_INT64:
        return f.scale < 0 ? QVariant(scaled(load<ISC_INT64>(p), f.scale)) : QVariant(qint64(load<ISC_INT64>(p)));
    case SQL_FLOAT: return widen(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return load<double>(p);
    case SQL_BOOLEAN: return load<FB_BOOLEAN>(p) != 0;
    case SQL_TYPE_DATE: return toDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME: return toTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(toDate(ts.timestamp_date), toTime(ts.timestamp_time));
    }
    case fb4::timestampTzEx: return wallClockOf(load<fb4::TimestampTzEx>(p));
    case fb4::timeTzEx: return wallClockOf(load<fb4::TimeTzEx>(p));
    case fb4::int128: return int128Value(load<fb4::Int128>(p), f.scale);
    case SQL_TEXT: {
        // A CHAR fills its whole declared length, so f.length bytes are taken. For OCTETS they are
        // returned as they are, without decoding or trimming.
        QByteArray bytes(reinterpret_cast<const char*>(p), f.length);
        if (f.charset == kCharsetOctets) return bytes;
        QString text = codec.decode(bytes);
        // The padding is cut after decoding, when a blank is one character whatever the character
        // set. Blanks stored on purpose at the end of a CHAR cannot be told from padding and go
        // too.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
        text.truncate(end);
        return text;
    }
    case SQL_VARYING: {
        // A VARCHAR starts with its length in two bytes, and the text follows. Bytes after that
        // length are left over and must not be read.
        const unsigned short length = load<unsigned short>(p);
        QByteArray bytes(reinterpret_cast<const char*>(p + 2), length);
        if (f.charset == kCharsetOctets) return bytes;
        return codec.decode(bytes);
    }
    case SQL_BLOB:
    case SQL_ARRAY: {
        // Only the ID is in the row; readWholeBlob fetches the contents when they are wanted.
        const ISC_QUAD quad = load<ISC_QUAD>(p);
        return QVariant::fromValue(BlobRef{std::uint32_t(quad.gds_quad_high), std::uint32_t(quad.gds_quad_low)});
    }
    default: throw DatabaseError::layer(unreadableType(f.type, {}));
    }
}

QDateTime wallClockOf(const fb4::TimestampTzEx& value) {
    // The sum is done in UTC so that no daylight saving rule of this machine can shift it. 23:30
    // UTC with an offset of 120 minutes gives 01:30 on the next day.
    const QDateTime utc(toDate(value.utc.timestamp_date), toTime(value.utc.timestamp_time), Qt::UTC);
    const QDateTime there = utc.addSecs(qint64(value.offsetMinutes) * 60);
    // Built again from date and time alone, which drops the UTC mark: the result shows the zone's
    // wall clock like a plain TIMESTAMP does.
    return QDateTime(there.date(), there.time());
}

// QTime wraps at midnight, so 23:30 UTC with an offset of 120 minutes gives 01:30.
QTime wallClockOf(const fb4::TimeTzEx& value) { return toTime(value.utc).addSecs(int(value.offsetMinutes) * 60); }

QString int128Text(const fb4::Int128& value, int scale) {
    __extension__ using Unsigned128 = unsigned __int128;
    const Unsigned128 bits = (Unsigned128(value.high) << 64) | value.low;
    const bool negative = (value.high >> 63) != 0;
    // Negated in unsigned arithmetic, which also holds the magnitude of the lowest value, 2 to the
    // power 127; a signed type could not.
    Unsigned128 magnitude = negative ? ~bits + 1 : bits;
    std::string digits;
    // The digits come out lowest first and are put in front. The test is at the end so that zero
    // still gives one digit.
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) digits.append(std::size_t(scale), '0');
    if (scale < 0) {
        const std::size_t fraction = std::size_t(-scale);
        // Pads with zeros until a digit stands before the point: 5 with scale -2 becomes 005, then
        // 0.05.
        if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
        digits.insert(digits.size() - fraction, 1, '.');
    }
    if (negative) digits.insert(0, 1, '-');
    return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}

QVariant int128Value(const fb4::Int128& value, int scale) {
    const QString text = int128Text(value, scale);
    const QByteArray bytes = text.toLatin1();
    // A whole number that fits in 64 bits stays an exact integer. from_chars reports an overflow
    // beyond that, and the value goes on to be read as a double.
    if (scale == 0) {
        qint64 whole = 0;
        const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), whole);
        if (error == std::errc() && end == bytes.constData() + bytes.size()) return whole;
    }
    // Reading the finished decimal text rounds once, to the nearest double, with no division by a
    // power of ten: 12345 with scale -2 is read from 123.45.
    double number = 0;
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), number);
    return number;
}

QString unreadableType(unsigned type, const QString& serverVersion) {
    QString name;
    QString bind;
    switch (type) {
    case fb4::timestampTz: name = QStringLiteral("TIMESTAMP WITH TIME ZONE"), bind = QStringLiteral("TIME ZONE"); break;
    case fb4::timeTz: name = QStringLiteral("TIME WITH TIME ZONE"), bind = QStringLiteral("TIME ZONE"); break;
    case fb4::decFloat16: name = QStringLiteral("DECFLOAT(16)"), bind = QStringLiteral("DECFLOAT"); break;
    case fb4::decFloat34: name = QStringLiteral("DECFLOAT(34)"), bind = QStringLiteral("DECFLOAT"); break;
    default: name = QStringLiteral("type %1").arg(type); break;
    }
    const QString server = serverVersion.isEmpty() ? QStringLiteral("The database server")
                                                   : QStringLiteral("The database server (%1)").arg(serverVersion);
    QString message = QStringLiteral(
                          "%1 returns a value of %2, which this program cannot read. Set "
                          "DataTypeCompatibility = 3.0 in the server's firebird.conf (or for this database "
                          "in databases.conf) and restart the server")
                          .arg(server, name);
    // Types without a name above have no bind group to suggest, so for them the advice stops at
    // the server's configuration.
    if (!bind.isEmpty())
        message += QStringLiteral(
                       ", or have the database run SET BIND OF %1 TO LEGACY when a user connects (an ON "
                       "CONNECT trigger)")
                       .arg(bind);
    return message + QLatin1Char('.');
}

// Gives the format to ask for instead of the column's own, or nullopt when the column can stay as
// described. What is left unchanged here still has to pass decodable in readableOutput.
std::optional<ParamFormat> readableFormat(const FieldLayout& column, unsigned clientMajorVersion) {
    // A client library of Firebird 3 or older knows none of the types of Firebird 4: the server
    // converts them to the types it knows. One of Firebird 4 or later takes 128-bit integers
    // whole, and times with their zone's offset when the server gives them so.
    const bool newClient = clientMajorVersion >= 4;
    switch (column.type) {
    // With a zone's ID only, the offset would take a time zone database: the server gives the
    // wall clock of the session's zone instead (that of the server, as CURRENT_TIMESTAMP
    // was before Firebird 4), whatever the client library.
    case fb4::timestampTz: return ParamFormat{SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)};
    case fb4::timeTz: return ParamFormat{SQL_TYPE_TIME, sizeof(ISC_TIME)};
    case fb4::timestampTzEx:
        if (newClient) return std::nullopt;
        return ParamFormat{SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)};
    case fb4::timeTzEx:
        if (newClient) return std::nullopt;
        return ParamFormat{SQL_TYPE_TIME, sizeof(ISC_TIME)};
    // A scaled one as the double the program reads every scaled number as (no overflow for the
    // sums it is made for); a whole one as 64 bits, an overflow error beyond.
    case fb4::int128:
        if (newClient) return std::nullopt;
        if (column.scale < 0) return ParamFormat{SQL_DOUBLE, sizeof(double)};
        return ParamFormat{SQL_INT64, sizeof(ISC_INT64)};
    // Decimal floats are read as doubles, as Firebird 3 compatibility reads them.
    case fb4::decFloat16:
    case fb4::decFloat34: return ParamFormat{SQL_DOUBLE, sizeof(double)};
    default: return std::nullopt;
    }
}

namespace {

// The types of Firebird 2.5 and 3 and those decodeField reads: any other stops at the prepare,
// before a run writes anything.
bool decodable(unsigned type) {
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_BOOLEAN:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB:
    case SQL_ARRAY:
    case SQL_QUAD:
    case SQL_NULL:
    case fb4::timestampTzEx:
    case fb4::timeTzEx:
    case fb4::int128: return true;
    default: return false;
    }
}

// "LI-V4.0.2.2816 Firebird 4.0" as the attachment reports it; empty when it cannot say.
QString serverVersionOf(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment) {
    const unsigned char items[] = {isc_info_firebird_version, isc_info_end};
    // Zeroed, so that an answer the server did not fill has a text count of 0 and fails the check
    // below.
    unsigned char answer[256] = {};
    try {
        attachment->getInfo(status, sizeof items, items, sizeof answer, answer);
    } catch (const Firebird::FbException&) {
        return {};
    }
    // The item, its length (2 bytes), the count of texts, then each text after its length.
    if (answer[0] != isc_info_firebird_version || answer[3] == 0) return {};
    // Only the first text is used. It starts at byte 5, so a length above 251 would run past the
    // buffer and is refused.
    const unsigned length = answer[4];
    if (5 + length > sizeof answer) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(answer + 5), qsizetype(length));
}

// A new format for a message: the fields `formats` gives a type for in that format, the
// others as declared.
Firebird::IMessageMetadata* buildFormat(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* declared,
                                        const std::vector<ParamFormat>& formats) {
    Firebird::IMetadataBuilder* builder = declared->getBuilder(status);
    try {
        for (unsigned i = 0; i < formats.size(); ++i) {
            const ParamFormat& f = formats[i];
            // Type 0 means no wish for this field: it keeps everything it was declared with.
            if (f.type == 0) continue;
            // The added bit makes the field nullable, so that a NULL can be carried whatever the
            // declaration says. It is the bit layoutOf removes.
            builder->setType(status, i, f.type + 1);
            builder->setLength(status, i, f.length);
            builder->setScale(status, i, f.scale);
            builder->setSubType(status, i, f.subType);
            // A negative character set leaves the declared one in place.
            if (f.charset >= 0) builder->setCharSet(status, i, unsigned(f.charset));
        }
        // The new metadata belongs to the caller, who has to release it; the builder is released
        // here on success and on failure.
        Firebird::IMessageMetadata* metadata = builder->getMetadata(status);
        builder->release();
        return metadata;
    } catch (...) {
        builder->release();
        throw;
    }
}

}  // namespace

// Takes over the caller's reference to `described`. It returns the same object when nothing has to
// change, or a new one after releasing the old; when it throws, the reference is released as well.
// Callers must therefore use only the returned pointer.
Firebird::IMessageMetadata* readableOutput(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                                           unsigned clientMajorVersion, Firebird::IMessageMetadata* described) {
    if (!described) return nullptr;
    try {
        // Only the types and scales are asked: a client library older than the server cannot
        // lay out a message of types it does not know.
        const unsigned count = described->getCount(status);
        std::vector<ParamFormat> formats(count);
        bool changed = false;
        for (unsigned i = 0; i < count; ++i) {
            FieldLayout column;
            column.type = described->getType(status, i) & ~1u;
            column.scale = described->getScale(status, i);
            if (const std::optional<ParamFormat> format = readableFormat(column, clientMajorVersion)) {
                formats[i] = *format;
                changed = true;
            } else if (!decodable(column.type)) {
                // The server is asked for its version only on this path, so an ordinary prepare
                // does not pay for the request.
                const QByteArray message = unreadableType(column.type, serverVersionOf(status, attachment)).toUtf8();
                const intptr_t errors[] = {isc_arg_gds, isc_random, isc_arg_string, intptr_t(message.constData()),
                                           isc_arg_end};
                // Raised through the status, so that the refusal reaches the caller as an
                // FbException, like an error reported by the server.
                status->setErrors(errors);
                Firebird::ThrowStatusWrapper::checkException(status);
            }
        }
        if (!changed) return described;
        Firebird::IMessageMetadata* readable = buildFormat(status, described, formats);
        described->release();
        return readable;
    } catch (...) {
        described->release();
        throw;
    }
}

InputMessage::~InputMessage() {
    // Gives back the reference taken in build; the cached format in InputFormats holds its own.
    if (metadata_) metadata_->release();
}

void InputFormats::release() {
    // Messages already built stay valid, as each holds its own reference. `declared` and its
    // layout are kept, and a null lastMetadata makes the next build create a format again.
    if (lastMetadata) lastMetadata->release();
    lastMetadata = nullptr;
    lastFormats.clear();
}

void InputMessage::build(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                         Firebird::ITransaction* transaction, InputFormats& formats, const Params& values,
                         const TextCodec& codec) {
    // The declared parameters are described on the first build and reused by later ones with the
    // same InputFormats.
    if (!formats.described) {
        formats.declaredLayout = layoutOf(status, formats.declared);
        formats.described = true;
    }
    const MessageLayout& declared = formats.declaredLayout;
    const unsigned count = unsigned(declared.fields.size());
    if (count != unsigned(values.size()))
        throw DatabaseError::layer(
            QStringLiteral("The statement has %1 parameters but %2 values were given").arg(count).arg(values.size()));
    // Without parameters there is no format to build and no buffer to fill.
    if (count == 0) return;

    // First pass: the format that fits each value; texts and BLOB contents prepared here.
    struct Prepared {
        QByteArray bytes;
        ISC_QUAD blobId{};
    };
    std::vector<Prepared> prepared(count);
    std::vector<ParamFormat> wanted(count);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values[int(i)];
        const FieldLayout& p = declared.fields[i];
        if (!v.isValid() || v.isNull()) {
            // A NULL keeps the parameter's own format, unless the client library may not know it.
            if (const std::optional<ParamFormat> legacy = readableFormat(p, 3)) wanted[i] = *legacy;
            continue;
        }
        const int id = v.typeId();
        ParamFormat& format = wanted[i];
        auto setType = [&](unsigned type, unsigned length) {
            format.type = type;
            format.length = length;
        };
        // A text is sent with the parameter's own length when it fits, so that the format stays
        // the same from one call to the next whatever the length of each text.
        auto setText = [&](const QByteArray& bytes) {
            // At least 1, so that an empty text does not ask for a VARCHAR of length zero. With a
            // parameter of 80 bytes, a text of 5 is sent as 80 and one of 90 as 90: a longer text
            // is passed whole, never cut here.
            const unsigned size = unsigned(std::max<qsizetype>(bytes.size(), 1));
            const bool textParameter = p.type == SQL_VARYING || p.type == SQL_TEXT;
            setType(SQL_VARYING, textParameter && size <= p.length ? p.length : size);
        };
        // A text the connection's set cannot hold: the error says which parameter carried it.
        auto encode = [&](const QString& text) {
            try {
                return codec.encode(text);
            } catch (const DatabaseError& e) {
                if (!e.textFault()) throw;
                TextFault fault = *e.textFault();
                // Parameters are counted from 1 in messages, the loop from 0.
                fault.parameter = int(i) + 1;
                throw e.withTextFault(std::move(fault));
            }
        };
        if (p.type == SQL_BLOB) {
            QByteArray bytes;
            if (id == qMetaTypeId<BlobRef>()) {
                const BlobRef ref = v.value<BlobRef>();
                // A BlobRef already names a stored BLOB, so its ID is passed on and nothing is
                // written.
                prepared[i].blobId.gds_quad_high = ISC_LONG(ref.high);
                prepared[i].blobId.gds_quad_low = ISC_ULONG(ref.low);
                continue;
            }
            if (id == QMetaType::QByteArray)
                bytes = v.toByteArray();
            else if (id == QMetaType::QString)
                bytes = encode(v.toString());
            else
                bytes = encode(valueToString(v, DataType::memo));
            // Written before the statement runs, because the message needs the finished BLOB's ID.
            // The format stays as declared, and `continue` skips the VARCHAR limit, which does not
            // apply to BLOB contents.
            writeBlob(status, attachment, transaction, bytes, &prepared[i].blobId);
            continue;
        }
        if (id == qMetaTypeId<BlobRef>())
            throw DatabaseError::layer(
                QStringLiteral("A BLOB value was given for parameter %1, which is not a BLOB").arg(i + 1));
        // The type sent follows the value and not the parameter; the server converts it to what
        // the statement needs. A type set here needs its matching case in the second pass.
        switch (id) {
        case QMetaType::Bool: setType(SQL_BOOLEAN, 1); break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar: setType(SQL_LONG, 4); break;
        // Unsigned 32-bit values go as 64 bits because SQL_LONG is signed: 3000000000 would not
        // fit in it.
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong: setType(SQL_INT64, 8); break;
        case QMetaType::Double:
        case QMetaType::Float: setType(SQL_DOUBLE, 8); break;
        case QMetaType::QDate: setType(SQL_TYPE_DATE, 4); break;
        case QMetaType::QTime: setType(SQL_TYPE_TIME, 4); break;
        case QMetaType::QDateTime: setType(SQL_TIMESTAMP, 8); break;
        case QMetaType::QByteArray:
            prepared[i].bytes = v.toByteArray();
            setText(prepared[i].bytes);
            // OCTETS marks the bytes as binary, so that the server does not convert them between
            // character sets.
            format.charset = int(kCharsetOctets);
            break;
        default: {
            // Texts (and anything else, by its text) go in the connection character set.
            const QString text = id == QMetaType::QString ? v.toString() : valueToString(v, DataType::text);
            prepared[i].bytes = encode(text);
            setText(prepared[i].bytes);
            // A text given for a number or a date: the parameter has no character set of its own
            // to keep, so one is set.
            if (p.type != SQL_TEXT && p.type != SQL_VARYING) format.charset = int(kCharsetNone);
            break;
        }
        }
        // This limit also keeps the length within the two bytes that the second pass writes it in.
        if (prepared[i].bytes.size() > kMaxVarchar) {
            throw DatabaseError::layer(QStringLiteral("The text of parameter %1 is too long (%2 bytes)")
                                           .arg(i + 1)
                                           .arg(prepared[i].bytes.size()));
        }
    }

    // The same types and lengths as last time reuse the cached format. Switching an INTEGER
    // parameter between NULL and a number changes `wanted`, and so builds a new one.
    if (!formats.lastMetadata || formats.lastFormats != wanted) {
        Firebird::IMessageMetadata* built = buildFormat(status, formats.declared, wanted);
        MessageLayout layout;
        try {
            layout = layoutOf(status, built);
        } catch (...) {
            built->release();
            throw;
        }
        // The old format is let go only after the new one is built and laid out, so a failure
        // above leaves the cache as it was.
        formats.release();
        formats.lastMetadata = built;
        formats.lastFormats = std::move(wanted);
        formats.lastLayout = std::move(layout);
    }
    metadata_ = formats.lastMetadata;
    // The message's own reference: a later build may replace the cached format while this message
    // is still in use.
    metadata_->addRef();

    // Second pass: the values into the buffer.
    const MessageLayout& layout = formats.lastLayout;
    buffer_.resize(layout.length);
    unsigned char* buffer = buffer_.data();
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values[int(i)];
        const FieldLayout& f = layout.fields[i];
        unsigned char* p = buffer + f.offset;
        if (!v.isValid() || v.isNull()) {
            // -1 is the NULL indicator; the field's data stays unset because nobody reads it.
            store<short>(buffer + f.nullOffset, -1);
            continue;
        }
        store<short>(buffer + f.nullOffset, 0);
        // f.type comes from the format just chosen, so it is the type the first pass set, or the
        // declared one for a BLOB.
        switch (f.type) {
        case SQL_BLOB: store(p, prepared[i].blobId); break;
        case SQL_BOOLEAN: store<FB_BOOLEAN>(p, v.toBool() ? FB_TRUE : FB_FALSE); break;
        case SQL_LONG: store<ISC_LONG>(p, ISC_LONG(v.toInt())); break;
        case SQL_INT64: store<ISC_INT64>(p, ISC_INT64(v.toLongLong())); break;
        case SQL_DOUBLE: store<double>(p, v.toDouble()); break;
        case SQL_TYPE_DATE: store<ISC_DATE>(p, fromDate(v.toDate())); break;
        case SQL_TYPE_TIME: store<ISC_TIME>(p, fromTime(v.toTime())); break;
        case SQL_TIMESTAMP: {
            // The date and time go as the value shows them, in its own time spec, without
            // conversion: 10:00 in UTC is sent as 10:00.
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP ts;
            ts.timestamp_date = fromDate(dt.date());
            ts.timestamp_time = fromTime(dt.time());
            store(p, ts);
            break;
        }
        case SQL_VARYING: {
            const QByteArray& bytes = prepared[i].bytes;
            // The bytes fit: setText chose a length no smaller than their size, and the layout
            // adds room for this prefix.
            store<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
            std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
            break;
        }
        default: throw DatabaseError::layer(QStringLiteral("Parameter %1 has an unsupported type").arg(i + 1));
        }
    }
}

// Reads the contents a BlobRef stands for; `transaction` has to be one that can see the BLOB.
QByteArray readWholeBlob(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                         Firebird::ITransaction* transaction, const BlobRef& ref) {
    ISC_QUAD id;
    id.gds_quad_high = ISC_LONG(ref.high);
    id.gds_quad_low = ISC_ULONG(ref.low);
    Firebird::IBlob* blob = attachment->openBlob(status, transaction, &id, 0, nullptr);
    QByteArray bytes;
    try {
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(status, sizeof chunk, chunk, &got);
            if (result == Firebird::IStatus::RESULT_NO_DATA) break;
            // A segment longer than the chunk arrives in parts, each appended with the size
            // actually read. Segment borders are not kept, only the bytes in order.
            bytes.append(chunk, got);
        }
        blob->close(status);
    } catch (...) {
        blob->release();
        throw;
    }
    return bytes;
}

}  // namespace velka::db
