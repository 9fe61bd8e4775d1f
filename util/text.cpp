/*
 * Small single-pass helpers for blanks, separated fields and bit strings, with no state kept
 * between calls.
 */
#include "util/text.h"

namespace velka {

QString spaceString(int count) { return count > 0 ? QString(count, QLatin1Char(' ')) : QString(); }

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

QString valueIfSet(const QString& a, const QString& b) { return isBlank(b) ? QString() : a; }

QString wordAt(const QString& s, int n, QChar sep) {
    int i = 1;
    qsizetype fieldStart = 0;
    for (qsizetype pos = 0; pos < s.size(); ++pos) {
        if (s[pos] != sep) continue;
        if (i == n) return s.mid(fieldStart, pos - fieldStart);
        ++i;
        fieldStart = pos + 1;
    }
    // Here `i` is the last field's number. With "a,b", n = 3 gives empty text, while n = 2 and n =
    // 0, which the loop never matches, both give "b".
    if (n > i) return {};
    return s.mid(fieldStart);
}

int wordCount(const QString& s, QChar sep) {
    int separators = 0;
    bool other = false;
    for (QChar c : s) {
        if (c == sep)
            ++separators;
        else
            other = true;
    }
    return separators + (other ? 1 : 0);
}

QString intToBinary(std::uint32_t value, int digits) {
    // Shifting a 32-bit value by 32 or more is undefined, so the cap keeps `bit` at 31 or below.
    // Value 5 with 4 digits gives "0101".
    if (digits > 32) digits = 32;
    QString result;
    for (int bit = digits - 1; bit >= 0; --bit) result += (value >> bit) & 1u ? QLatin1Char('1') : QLatin1Char('0');
    return result;
}

}  // namespace velka
