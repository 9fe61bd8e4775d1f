// Message buffers of the Firebird OO API: the layout of a message from its IMessageMetadata,
// result columns described as ColumnInfo, a fetched field decoded to a QVariant, and the
// input message built from the values of a call. Private to the data-access layer.
#pragma once

#include "db/fb4_types.h"
#include "db/value.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velka::db {

class TextCodec;

struct FieldLayout {
    unsigned type = 0;  // SQL_... without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct MessageLayout {
    std::vector<FieldLayout> fields;
    unsigned length = 0;
};

MessageLayout layoutOf(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* metadata);

std::vector<ColumnInfo> describeColumns(Firebird::ThrowStatusWrapper* status, Firebird::IMessageMetadata* metadata,
                                        const MessageLayout& layout, const TextCodec& codec);

// The value of one field of a fetched message: NULL as an invalid QVariant, BLOBs as BlobRef,
// fixed texts without their trailing blanks. A time with a time zone (as UTC with the zone's
// offset) reads as the wall clock of its zone, without the zone, like a plain TIMESTAMP or
// TIME: the POS and ERP rows are dated by the wall clock, and are compared with it. A 128-bit
// integer reads as int128Value gives it. Throws DatabaseError (layer) for a type it cannot read,
// saying what to set on the server.
QVariant decodeField(const FieldLayout& field, const unsigned char* buffer, const TextCodec& codec);

QDateTime wallClockOf(const fb4::TimestampTzEx& value);
QTime wallClockOf(const fb4::TimeTzEx& value);
// The exact decimal text of a scaled 128-bit integer: -12345 with scale -2 is "-123.45".
QString int128Text(const fb4::Int128& value, int scale);
// A whole number (scale 0) within 64 bits as qint64; any other as the double nearest to its
// exact decimal value (as the program reads every scaled number).
QVariant int128Value(const fb4::Int128& value, int scale);
// The message for a value of `type` this layer cannot read: the type, the server (its version
// when known) and what to set on the server.
QString unreadableType(unsigned type, const QString& serverVersion);

// An aligned message buffer. It is not cleared: every field of a message is written before it
// is read (by the server for a fetched row, by InputMessage for parameters), and a row of wide
// text columns takes hundreds of kilobytes.
class MessageBuffer {
public:
    void resize(unsigned length) {
        const std::size_t words = (std::size_t(length) + 7) / 8 + 1;
        if (words > capacity_) {
            words_.reset(new std::uint64_t[words]);
            capacity_ = words;
        }
    }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(words_.get()); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(words_.get()); }

private:
    std::unique_ptr<std::uint64_t[]> words_;
    std::size_t capacity_ = 0;
};

// The format one parameter is sent in; type 0 keeps the parameter's own (NULLs, BLOBs).
struct ParamFormat {
    unsigned type = 0;
    unsigned length = 0;
    int scale = 0;
    int subType = 0;
    int charset = -1;  // -1: the parameter's own
    bool operator==(const ParamFormat&) const = default;
};

// The format to ask for in place of a column's own type when the client library of
// `clientMajorVersion`, or decodeField, cannot read that type (the types of Firebird 4 and
// later); nullopt when the column reads as the server describes it.
std::optional<ParamFormat> readableFormat(const FieldLayout& column, unsigned clientMajorVersion);

// The output format a statement is read with, made when it is prepared: `described` (the
// statement's own, taken over) when every column reads as described, else a new format with
// the columns readableFormat() changes, which the server converts to. A column of a type that
// no format makes readable raises Firebird::FbException with unreadableType()'s message and
// the server's version.
Firebird::IMessageMetadata* readableOutput(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                                           unsigned clientMajorVersion, Firebird::IMessageMetadata* described);

// The parameters of one prepared statement: their declared layout, read once, and the format
// built for the last call. Every row of an import sends values of the same kinds, so the
// format is reused instead of being asked of the client library (some twenty calls per
// parameter) on every call.
struct InputFormats {
    Firebird::IMessageMetadata* declared = nullptr;  // the statement's own; not owned
    bool described = false;
    MessageLayout declaredLayout;
    std::vector<ParamFormat> lastFormats;
    Firebird::IMessageMetadata* lastMetadata = nullptr;  // owned
    MessageLayout lastLayout;

    void release();
};

// The input message of one call: a format that fits the values (the server converts them to
// the parameter types, so its own conversion and truncation errors apply) and the buffer.
// Text values go in the connection character set; values for BLOB parameters are written
// into new BLOBs first. Throws DatabaseError (layer) for a wrong number of values or a text
// the character set cannot hold; Firebird::FbException for server errors.
class InputMessage {
public:
    InputMessage() = default;
    ~InputMessage();
    InputMessage(const InputMessage&) = delete;
    InputMessage& operator=(const InputMessage&) = delete;

    void build(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
               Firebird::ITransaction* transaction, InputFormats& formats, const Params& values,
               const TextCodec& codec);

    Firebird::IMessageMetadata* metadata() const { return metadata_; }
    unsigned char* data() { return buffer_.data(); }

private:
    Firebird::IMessageMetadata* metadata_ = nullptr;
    MessageBuffer buffer_;
};

// Reads a whole BLOB. Throws Firebird::FbException.
QByteArray readWholeBlob(Firebird::ThrowStatusWrapper* status, Firebird::IAttachment* attachment,
                         Firebird::ITransaction* transaction, const BlobRef& blob);

}  // namespace velka::db
