// Message buffers of the Firebird OO API: the layout of a message from its IMessageMetadata,
// result columns described as ColumnInfo, a fetched field decoded to a QVariant, and the
// input message built from the values of a call. Private to the data-access layer.
#pragma once

#include "db/value.h"

#include <firebird/Interface.h>

#include <cstdint>
#include <memory>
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
// fixed texts without their trailing blanks.
QVariant decodeField(const FieldLayout& field, const unsigned char* buffer, const TextCodec& codec);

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
