/*
 * Checks three ways of preparing text for a search: punctuation becomes percent wildcards,
 * punctuation is removed, or characters are widened into bracketed groups of equivalents.
 */
#include "util/search_text.h"

#include <gtest/gtest.h>

namespace velka {
namespace {

TEST(PunctToWildcard, TurnsEveryPunctuationCharacterIntoPercent) {
    EXPECT_EQ(punctToWildcard(QStringLiteral("Coca-Cola 0.5")), QStringLiteral("Coca%Cola%0%5"));
    // Twelve characters give twelve percent signs: neighbours are replaced one by one and not
    // merged.
    EXPECT_EQ(punctToWildcard(QStringLiteral(" -\"'+*,.=#/\\")), QString(12, QLatin1Char('%')));
    EXPECT_EQ(punctToWildcard(QStringLiteral("a_b;c")), QStringLiteral("a_b;c"));
}

TEST(StripPunctuation, RemovesPunctuationAndTrimsControlCharacters) {
    EXPECT_EQ(stripPunctuation(QStringLiteral(" Coca-Cola 0.5 ")), QStringLiteral("CocaCola05"));
    EXPECT_EQ(stripPunctuation(QStringLiteral("\t\r\nab\x01")), QStringLiteral("ab"));
    // Control characters are trimmed at the ends only, so an inner tab stays.
    EXPECT_EQ(stripPunctuation(QStringLiteral("a\tb")), QStringLiteral("a\tb"));
    EXPECT_EQ(stripPunctuation(QStringLiteral(" .-")), QString());
}

TEST(ExpandSearchPattern, ReplacesEachCharacterByTheFirstGroupHoldingIt) {
    const QStringList groups{QStringLiteral("[αάΑΆ]"), QStringLiteral("[οόΟΌ]"), QStringLiteral("[aα]")};
    // κ and ρ are in no group and pass unchanged. α stands in the first and the third group, and
    // the earlier one would win.
    EXPECT_EQ(expandSearchPattern(groups, QStringLiteral("κάρο")), QStringLiteral("κ[αάΑΆ]ρ[οόΟΌ]"));
    EXPECT_EQ(expandSearchPattern(groups, QStringLiteral("a")), QStringLiteral("[aα]"));
    EXPECT_EQ(expandSearchPattern({}, QStringLiteral("xy")), QStringLiteral("xy"));
}

// Doubling applies to the result of the expansion, so it also reaches apostrophes that a group
// brings in.
TEST(ExpandSearchPattern, DoublesApostrophes) {
    EXPECT_EQ(expandSearchPattern({QStringLiteral("[αά]")}, QStringLiteral("d'α")), QStringLiteral("d''[αά]"));
    // A group line holding an apostrophe is doubled too.
    EXPECT_EQ(expandSearchPattern({QStringLiteral("['`]")}, QStringLiteral("'")), QStringLiteral("[''`]"));
}

}  // namespace
}  // namespace velka
