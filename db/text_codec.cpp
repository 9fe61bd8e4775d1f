/*
 * Converts text by one of four routes, picked once in the constructor from the character set name:
 * UTF-8, Latin-1, ASCII or a pair of platform converters. encode() looks for the first character
 * the set lacks and throws through cannotHold() before it returns any bytes; decode() takes the
 * same route backwards and throws nothing of its own.
 */
#include "db/text_codec.h"

#include "db/database_error.h"

#include "db/text_codec_charsets.h"

#include <QList>

namespace velka::db {

namespace {

// Reads a whole code point at `index`, so a surrogate pair is reported as one character.
[[noreturn]] void cannotHold(const QString& text, qsizetype index, const QString& charset) {
    TextFault fault;
    fault.charset = charset;
    const char32_t cp = index < text.size() ? QStringView(text).mid(index).toUcs4().value(0) : 0;
    fault.character = QString::fromUcs4(&cp, 1);
    fault.text = text;
    throw DatabaseError::cannotHold(std::move(fault));
}

}  // namespace

TextCodec::TextCodec(const QString& charset) : charset_(charset.trimmed().toUpper()) {
    if (charset_ == QLatin1String("UTF8") || charset_ == QLatin1String("UNICODE_FSS")) {
        kind_ = Kind::utf8;
        maxBytes_ = charset_ == QLatin1String("UTF8") ? 4 : 3;
        return;
    }
    if (charset_ == QLatin1String("ISO8859_1")) {
        kind_ = Kind::latin1;
        return;
    }
    if (charset_ == QLatin1String("ASCII")) {
        kind_ = Kind::ascii;
        return;
    }
    // NONE and OCTETS carry bytes as they are; the layer treats them as Latin-1.
    if (charset_ == QLatin1String("NONE") || charset_ == QLatin1String("OCTETS")) {
        kind_ = Kind::latin1;
        return;
    }
    // The destructor does not run when a constructor throws. Nothing leaks, because a failed open
    // leaves both pointers null and closes whatever it had opened.
    if (!openCharsetConverters(charset_, &toSet_, &fromSet_))
        throw DatabaseError::layer(QStringLiteral("The character set %1 is not supported").arg(charset));
    kind_ = Kind::iconv;
    const bool multiByte = charset_ == QLatin1String("BIG_5") || charset_.startsWith(QLatin1String("GB")) ||
                           charset_ == QLatin1String("SJIS_0208") || charset_ == QLatin1String("EUCJ_0208") ||
                           charset_ == QLatin1String("KSC_5601");
    maxBytes_ = multiByte ? 2 : 1;
}

TextCodec::~TextCodec() { closeCharsetConverters(toSet_, fromSet_); }

QByteArray TextCodec::encode(const QString& text) const {
    switch (kind_) {
    case Kind::utf8: {
        // Lone surrogates have no UTF-8 form.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            // Valid pairs were skipped above, so a surrogate seen here is a high one without its
            // low half or a low one on its own.
            if (c.isSurrogate()) cannotHold(text, i, charset_);
        }
        return text.toUtf8();
    }
    case Kind::latin1:
    case Kind::ascii: {
        const ushort limit = kind_ == Kind::ascii ? 0x7F : 0xFF;
        // Characters beyond U+FFFF need no case of their own: their surrogates start at 0xD800,
        // above both limits.
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() > limit) cannotHold(text, i, charset_);
        return text.toLatin1();
    }
    case Kind::iconv: {
        qsizetype bad = -1;
        QByteArray out = encodeToCharset(toSet_, text, &bad);
        // Must come before the return: on failure `out` is empty, just like the result for an
        // empty text.
        if (bad >= 0) cannotHold(text, bad, charset_);
        return out;
    }
    }
    return {};
}

QString TextCodec::decode(const QByteArray& bytes) const {
    switch (kind_) {
    case Kind::utf8: return QString::fromUtf8(bytes);
    case Kind::latin1:
    case Kind::ascii: return QString::fromLatin1(bytes);
    case Kind::iconv: return decodeFromCharset(fromSet_, bytes);
    }
    return {};
}

}  // namespace velka::db
