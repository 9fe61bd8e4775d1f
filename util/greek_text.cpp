#include "util/greek_text.h"

namespace velka {

namespace {

// The plain lower-case letter for a Greek letter with tonos or dialytika (either case) and for
// every sigma; null for any other character. The table rows never feed each other, so one pass
// gives the same result as replacing row after row.
QChar plainGreekLetter(QChar c) {
    // clang-format off
    switch (c.unicode()) {
        case 0x03AC: case 0x0386: return QChar(0x03B1);  // ά Ά -> α
        case 0x03AD: case 0x0388: return QChar(0x03B5);  // έ Έ -> ε
        case 0x03AE: case 0x0389: return QChar(0x03B7);  // ή Ή -> η
        case 0x03AF: case 0x038A: return QChar(0x03B9);  // ί Ί -> ι
        case 0x03CD: case 0x038E: return QChar(0x03C5);  // ύ Ύ -> υ
        case 0x03CE: case 0x038F: return QChar(0x03C9);  // ώ Ώ -> ω
        case 0x03C2: case 0x03C3: case 0x03A3: return QChar(0x03C3);  // ς σ Σ -> σ
        case 0x03CC: case 0x038C: return QChar(0x03BF);  // ό Ό -> ο
        case 0x03AA: case 0x03CA: return QChar(0x0399);  // Ϊ ϊ -> Ι
        case 0x03CB: case 0x03AB: return QChar(0x03A5);  // ϋ Ϋ -> Υ
        default: return {};
    }
    // clang-format on
}

// The Latin text for a Greek capital (after upper-casing); null for any other character.
const char* latinForGreekCapital(QChar c) {
    // clang-format off
    switch (c.unicode()) {
        case 0x0391: case 0x0386: return "A";
        case 0x0392: return "B";
        case 0x0393: return "G";
        case 0x0394: return "D";
        case 0x0395: case 0x0388: return "E";
        case 0x0396: return "Z";
        case 0x0397: case 0x0389: return "H";
        case 0x0398: return "8";
        case 0x0399: case 0x038A: case 0x03AA: case 0x0390: return "I";
        case 0x039A: return "K";
        case 0x039B: return "L";
        case 0x039C: return "M";
        case 0x039D: return "N";
        case 0x039E: return "KS";
        case 0x039F: case 0x038C: return "O";
        case 0x03A0: return "P";
        case 0x03A1: return "R";
        case 0x03A3: case 0x03C2: return "S";
        case 0x03A4: return "T";
        case 0x03A5: case 0x038E: case 0x03AB: case 0x03B0: return "Y";
        case 0x03A6: return "F";
        case 0x03A7: return "X";
        case 0x03A8: return "PS";
        case 0x03A9: case 0x038F: return "W";
        default: return nullptr;
    }
    // clang-format on
}

}  // namespace

QString upperCaseOneToOne(const QString& s) {
    QString result = s;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        if (c.isHighSurrogate() && i + 1 < result.size() && result[i + 1].isLowSurrogate()) {
            const char32_t upper = QChar::toUpper(QChar::surrogateToUcs4(c, result[i + 1]));
            if (QChar::requiresSurrogates(upper)) {
                result[i] = QChar(QChar::highSurrogate(upper));
                result[i + 1] = QChar(QChar::lowSurrogate(upper));
            }
            ++i;
        } else {
            result[i] = c.toUpper();
        }
    }
    return result;
}

QString normalizeGreekUpper(const QString& s) {
    QString plain = s;
    for (QChar& c : plain) {
        const QChar replacement = plainGreekLetter(c);
        if (!replacement.isNull()) c = replacement;
    }
    return upperCaseOneToOne(plain);
}

QString transliterateGreek(const QString& s) {
    const QString upper = upperCaseOneToOne(s);
    QString result;
    result.reserve(upper.size());
    for (QChar c : upper) {
        if (const char* latin = latinForGreekCapital(c))
            result += QLatin1String(latin);
        else
            result += c;
    }
    return result;
}

}  // namespace velka
