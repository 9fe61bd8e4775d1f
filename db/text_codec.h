// Text in a Firebird character set <-> UTF-16, for the texts that cross the client. Encoding
// is strict: a character the set cannot hold raises DatabaseError with a TextFault naming the
// character, the set and the text (never a silent "?"). Private to the data-access layer.
#pragma once

#include <QByteArray>
#include <QString>

namespace velka::db {

class TextCodec {
public:
    // `charset` is a Firebird character set name ("UTF8", "WIN1253", "ISO8859_1" ...), any case.
    // Raises DatabaseError when the layer knows no conversion for it.
    explicit TextCodec(const QString& charset);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    const QString& charset() const { return charset_; }
    QByteArray encode(const QString& text) const;   // DatabaseError on a character the set lacks
    QString decode(const QByteArray& bytes) const;  // invalid bytes become U+FFFD
    // Longest byte length of one character (for the character size of a text column).
    int maxBytesPerChar() const { return maxBytes_; }

private:
    enum class Kind { utf8, latin1, ascii, iconv };
    QString charset_;
    Kind kind_ = Kind::utf8;
    int maxBytes_ = 1;
    void* toSet_ = nullptr;    // iconv_t UTF-8 -> set
    void* fromSet_ = nullptr;  // iconv_t set -> UTF-8
};

}  // namespace velka::db
