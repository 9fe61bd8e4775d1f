#include "db/text_codec.h"

#include "db/database_error.h"

#include <iconv.h>
#include <QList>
#include <cerrno>
#include <cstring>

namespace velka::db {

namespace {

// The iconv name of a Firebird character set, empty when there is none.
QByteArray iconvName(const QString& upper) {
    if (upper.startsWith(QLatin1String("WIN125"))) return "CP" + upper.mid(3).toLatin1();
    if (upper.startsWith(QLatin1String("ISO8859_"))) return "ISO-8859-" + upper.mid(8).toLatin1();
    if (upper.startsWith(QLatin1String("DOS"))) return "CP" + upper.mid(3).toLatin1();
    if (upper == QLatin1String("KOI8R")) return "KOI8-R";
    if (upper == QLatin1String("KOI8U")) return "KOI8-U";
    if (upper == QLatin1String("CYRL")) return "CP1251";
    if (upper == QLatin1String("BIG_5")) return "BIG5";
    if (upper == QLatin1String("GB_2312")) return "GB2312";
    if (upper == QLatin1String("GBK")) return "GBK";
    if (upper == QLatin1String("SJIS_0208")) return "SHIFT_JIS";
    if (upper == QLatin1String("EUCJ_0208")) return "EUC-JP";
    if (upper == QLatin1String("KSC_5601")) return "EUC-KR";
    return {};
}

QByteArray runIconv(void* cd, const QByteArray& input, bool strict, bool* failed, qsizetype* badOffset) {
    iconv(iconv_t(cd), nullptr, nullptr, nullptr, nullptr);
    QByteArray out(input.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    *failed = false;
    while (inLeft > 0) {
        if (iconv(iconv_t(cd), &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        if (strict) {
            *failed = true;
            *badOffset = in - input.constData();
            return {};
        }
        // Lenient decoding: skip one bad byte, write U+FFFD.
        if (outLeft < 3) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(outPtr, "\xEF\xBF\xBD", 3);
        outPtr += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    out.truncate(outPtr - out.data());
    return out;
}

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
    const QByteArray name = iconvName(charset_);
    iconv_t to = name.isEmpty() ? iconv_t(-1) : iconv_open(name.constData(), "UTF-8");
    iconv_t from = name.isEmpty() ? iconv_t(-1) : iconv_open("UTF-8", name.constData());
    if (to == iconv_t(-1) || from == iconv_t(-1)) {
        if (to != iconv_t(-1)) iconv_close(to);
        if (from != iconv_t(-1)) iconv_close(from);
        throw DatabaseError::layer(QStringLiteral("The character set %1 is not supported").arg(charset));
    }
    kind_ = Kind::iconv;
    toSet_ = to;
    fromSet_ = from;
    const bool multiByte = charset_ == QLatin1String("BIG_5") || charset_.startsWith(QLatin1String("GB")) ||
                           charset_ == QLatin1String("SJIS_0208") || charset_ == QLatin1String("EUCJ_0208") ||
                           charset_ == QLatin1String("KSC_5601");
    maxBytes_ = multiByte ? 2 : 1;
}

TextCodec::~TextCodec() {
    if (toSet_) iconv_close(iconv_t(toSet_));
    if (fromSet_) iconv_close(iconv_t(fromSet_));
}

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
            if (c.isSurrogate()) cannotHold(text, i, charset_);
        }
        return text.toUtf8();
    }
    case Kind::latin1:
    case Kind::ascii: {
        const ushort limit = kind_ == Kind::ascii ? 0x7F : 0xFF;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i].unicode() > limit) cannotHold(text, i, charset_);
        return text.toLatin1();
    }
    case Kind::iconv: {
        const QByteArray utf8 = text.toUtf8();
        bool failed = false;
        qsizetype bad = 0;
        QByteArray out = runIconv(toSet_, utf8, true, &failed, &bad);
        if (failed) cannotHold(text, QString::fromUtf8(utf8.left(bad)).size(), charset_);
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
    case Kind::iconv: {
        bool failed = false;
        qsizetype bad = 0;
        return QString::fromUtf8(runIconv(fromSet_, bytes, false, &failed, &bad));
    }
    }
    return {};
}

}  // namespace velka::db
