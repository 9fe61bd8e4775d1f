/*
 * Converts between UTF-16 text and a Firebird character set through iconv, with UTF-8 as the step
 * between. openCharsetConverters() makes one descriptor for each direction, and both directions
 * share the loop in runIconv(), strict when encoding and lenient when decoding. A descriptor keeps
 * state while it converts, so it must not serve two conversions at once.
 */
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "db/text_codec_charsets.h"

namespace velka::db {

namespace {

// The iconv name of a Firebird character set, empty when there is none.
QByteArray iconvName(const QString& upper) {
    // The digits carry over: WIN1253 gives CP1253, ISO8859_7 gives ISO-8859-7 and DOS737 gives
    // CP737. They are not checked here; iconv_open() refuses a name it does not know.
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
    // Puts the descriptor back in its initial state, since an earlier call may have stopped in the
    // middle of its input.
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
            // Resizing can move the buffer, so the position is kept as an offset and the pointer
            // rebuilt. iconv has already advanced `in` past what it converted, and the loop goes
            // on from there.
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // What remains is an invalid sequence or one cut off at the end of the input; `in` points
        // at its first byte.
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

}  // namespace

bool openCharsetConverters(const QString& upper, void** toSet, void** fromSet) {
    const QByteArray name = iconvName(upper);
    iconv_t to = name.isEmpty() ? iconv_t(-1) : iconv_open(name.constData(), "UTF-8");
    iconv_t from = name.isEmpty() ? iconv_t(-1) : iconv_open("UTF-8", name.constData());
    // Both directions or none: if one fails, the other is closed and the caller's pointers stay
    // untouched.
    if (to == iconv_t(-1) || from == iconv_t(-1)) {
        if (to != iconv_t(-1)) iconv_close(to);
        if (from != iconv_t(-1)) iconv_close(from);
        return false;
    }
    *toSet = to;
    *fromSet = from;
    return true;
}

void closeCharsetConverters(void* toSet, void* fromSet) {
    if (toSet) iconv_close(iconv_t(toSet));
    if (fromSet) iconv_close(iconv_t(fromSet));
}

// iconv reports a byte offset in the UTF-8 form, while the caller needs a UTF-16 index. The bytes
// before the bad character are decoded again and counted: for "α中" in WIN1253 the offset is 2 and
// the index 1.
QByteArray encodeToCharset(void* toSet, const QString& text, qsizetype* badIndex) {
    const QByteArray utf8 = text.toUtf8();
    bool failed = false;
    qsizetype bad = 0;
    QByteArray out = runIconv(toSet, utf8, true, &failed, &bad);
    *badIndex = failed ? QString::fromUtf8(utf8.left(bad)).size() : -1;
    return out;
}

QString decodeFromCharset(void* fromSet, const QByteArray& bytes) {
    bool failed = false;
    qsizetype bad = 0;
    return QString::fromUtf8(runIconv(fromSet, bytes, false, &failed, &bad));
}

}  // namespace velka::db
