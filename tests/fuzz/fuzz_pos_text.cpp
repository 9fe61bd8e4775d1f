// Texts from the POS database on their way to the ERP: the capital form keeps one character per
// input character and is stable, the transliteration never grows more than two to one, and
// splitting on a separator never reads outside the text.
#include "tests/fuzz/fuzz_check.h"
#include "util/greek_text.h"
#include "util/text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString upper = velka::normalizeGreekUpper(text);
    FUZZ_CHECK(upper.size() == text.size());
    FUZZ_CHECK(velka::normalizeGreekUpper(upper) == upper);
    const QString latin = velka::transliterateGreek(text);
    FUZZ_CHECK(latin.size() <= 2 * text.size());
    const QChar separator = size > 0 ? QChar(data[0]) : QChar(u';');
    const int words = velka::wordCount(text, separator);
    FUZZ_CHECK(words >= 0 && words <= text.size() + 1);
    QString joined;
    for (int n = 1; n <= std::min(words, 255); ++n) joined += velka::wordAt(text, n, separator);
    FUZZ_CHECK(joined.size() <= text.size());
    return 0;
}
