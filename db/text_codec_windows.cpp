#include <windows.h>

#include "db/text_codec_charsets.h"

namespace velka::db {

namespace {

// The Windows code page of a Firebird character set, 0 when there is none.
UINT codePage(const QString& upper) {
    bool ok = false;
    if (upper.startsWith(QLatin1String("WIN125"))) {
        const UINT page = upper.mid(3).toUInt(&ok);
        return ok ? page : 0;
    }
    if (upper.startsWith(QLatin1String("ISO8859_"))) {
        const UINT part = upper.mid(8).toUInt(&ok);
        return ok && part >= 1 && part <= 15 ? 28590 + part : 0;
    }
    if (upper.startsWith(QLatin1String("DOS"))) {
        const UINT page = upper.mid(3).toUInt(&ok);
        return ok ? page : 0;
    }
    if (upper == QLatin1String("KOI8R")) return 20866;
    if (upper == QLatin1String("KOI8U")) return 21866;
    if (upper == QLatin1String("CYRL")) return 1251;
    if (upper == QLatin1String("BIG_5")) return 950;
    if (upper == QLatin1String("GB_2312")) return 936;
    if (upper == QLatin1String("GBK")) return 936;
    if (upper == QLatin1String("SJIS_0208")) return 932;
    if (upper == QLatin1String("EUCJ_0208")) return 20932;
    if (upper == QLatin1String("KSC_5601")) return 949;
    return 0;
}

UINT pageOf(void* converter) { return UINT(reinterpret_cast<quintptr>(converter)); }

// The bytes of `text` in `page`; `exact` is false when a character had no form in it.
QByteArray toPage(UINT page, const wchar_t* text, int length, bool* exact) {
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text, length, nullptr, 0, nullptr, &usedDefault);
    QByteArray out(size, Qt::Uninitialized);
    if (size > 0)
        WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, text, length, out.data(), size, nullptr, &usedDefault);
    *exact = (size > 0 || length == 0) && !usedDefault;
    return out;
}

}  // namespace

// A code page stands for both conversions; nothing is opened or closed.
bool openCharsetConverters(const QString& upper, void** toSet, void** fromSet) {
    const UINT page = codePage(upper);
    if (page == 0 || !IsValidCodePage(page)) return false;
    *toSet = *fromSet = reinterpret_cast<void*>(quintptr(page));
    return true;
}

void closeCharsetConverters(void*, void*) {}

QByteArray encodeToCharset(void* toSet, const QString& text, qsizetype* badIndex) {
    *badIndex = -1;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    bool exact = false;
    QByteArray out = toPage(pageOf(toSet), wide, int(text.size()), &exact);
    if (exact) return out;
    // Find the first character without a form in the set, one character (pair) at a time.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        toPage(pageOf(toSet), wide + i, length, &exact);
        if (!exact) {
            *badIndex = i;
            return {};
        }
        i += length - 1;
    }
    return out;
}

QString decodeFromCharset(void* fromSet, const QByteArray& bytes) {
    const UINT page = pageOf(fromSet);
    const int size = MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString out(size, Qt::Uninitialized);
    if (size > 0)
        MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), reinterpret_cast<wchar_t*>(out.data()),
                            size);
    return out;
}

}  // namespace velka::db
