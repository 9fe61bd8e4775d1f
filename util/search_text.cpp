/*
 * Shapes typed search text for SQL patterns, one UTF-16 code unit at a time. One punctuation test
 * serves both the function that puts wildcards in and the one that drops characters, so a change
 * to its switch alters both.
 */
#include "util/search_text.h"

namespace velka {

bool isSearchPunctuation(QChar c) {
    // clang-format off
    switch (c.unicode()) {
        case ' ': case '-': case '"': case '\'': case '+': case '*':
        case ',': case '.': case '=': case '#': case '/': case '\\':
            return true;
        default:
            return false;
    }
    // clang-format on
}

QString punctToWildcard(const QString& s) {
    QString result = s;
    for (QChar& c : result)
        if (isSearchPunctuation(c)) c = QLatin1Char('%');
    return result;
}

QString stripPunctuation(const QString& s) {
    QString kept;
    kept.reserve(s.size());
    for (QChar c : s)
        if (!isSearchPunctuation(c)) kept += c;
    // Spaces went in the filter above, so this trim catches tabs, line breaks and other control
    // characters, including those that a removed dash or quote had kept off the edge.
    qsizetype first = 0;
    qsizetype last = kept.size();
    while (first < last && kept[first].unicode() <= 0x20) ++first;
    while (last > first && kept[last - 1].unicode() <= 0x20) --last;
    return kept.mid(first, last - first);
}

QString expandSearchPattern(const QStringList& groups, const QString& s) {
    QString result;
    for (QChar c : s) {
        const QString* group = nullptr;
        for (const QString& line : groups) {
            if (line.contains(c)) {
                group = &line;
                break;
            }
        }
        if (group)
            result += *group;
        else
            result += c;
    }
    // Done last, so that apostrophes brought in by a group line are doubled as well as typed ones.
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

}  // namespace velka
