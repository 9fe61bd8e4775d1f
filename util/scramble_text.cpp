/*
 * Shifts each character by an amount drawn from the key, repeating the shifts along the text.
 */
#include "util/scramble_text.h"

#include <algorithm>
#include <vector>

namespace velka {

QString scrambleText(const QString& text, const QString& key, Scramble direction) {
    if (key.isEmpty()) return text;
    const int k = int(std::min<qsizetype>(key.size(), kScrambleMaxKeyChars));
    std::vector<int> shifts(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
        // Key "az" has k = 2 and the shifts 97 * 7 / 64 + 2 = 12 and 15, so "AAA" becomes "MPM".
        const int shift = key[j].unicode() * kScrambleMultiplier / kScrambleDivisor + k;
        shifts[static_cast<size_t>(j)] = direction == Scramble::decode ? -shift : shift;
    }
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const int code = result[i].unicode() + shifts[static_cast<size_t>(i % k)];
        // Wrapping at 16 bits lets decoding undo an overflow.
        result[i] = QChar(static_cast<char16_t>(code & 0xFFFF));
    }
    return result;
}

}  // namespace velka
