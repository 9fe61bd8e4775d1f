#include "util/search_text.h"

#include <gtest/gtest.h>

namespace velka {
namespace {

TEST(PunctToWildcard, TurnsEveryPunctuationCharacterIntoPercent) {
    EXPECT_EQ(PunctToWildcard(QStringLiteral("Coca-Cola 0.5")), QStringLiteral("Coca%Cola%0%5"));
    EXPECT_EQ(PunctToWildcard(QStringLiteral(" -\"'+*,.=#/\\")), QString(12, QLatin1Char('%')));
    EXPECT_EQ(PunctToWildcard(QStringLiteral("a_b;c")), QStringLiteral("a_b;c"));
}

TEST(StripPunctuation, RemovesPunctuationAndTrimsControlCharacters) {
    EXPECT_EQ(StripPunctuation(QStringLiteral(" Coca-Cola 0.5 ")), QStringLiteral("CocaCola05"));
    EXPECT_EQ(StripPunctuation(QStringLiteral("\t\r\nab\x01")), QStringLiteral("ab"));
    EXPECT_EQ(StripPunctuation(QStringLiteral("a\tb")), QStringLiteral("a\tb"));
    EXPECT_EQ(StripPunctuation(QStringLiteral(" .-")), QString());
}

TEST(ExpandSearchPattern, ReplacesEachCharacterByTheFirstGroupHoldingIt) {
    const QStringList groups{QStringLiteral("[αάΑΆ]"), QStringLiteral("[οόΟΌ]"), QStringLiteral("[aα]")};
    EXPECT_EQ(ExpandSearchPattern(groups, QStringLiteral("κάρο")), QStringLiteral("κ[αάΑΆ]ρ[οόΟΌ]"));
    EXPECT_EQ(ExpandSearchPattern(groups, QStringLiteral("a")), QStringLiteral("[aα]"));
    EXPECT_EQ(ExpandSearchPattern({}, QStringLiteral("xy")), QStringLiteral("xy"));
}

TEST(ExpandSearchPattern, DoublesApostrophes) {
    EXPECT_EQ(ExpandSearchPattern({QStringLiteral("[αά]")}, QStringLiteral("d'α")), QStringLiteral("d''[αά]"));
    // A group line holding an apostrophe is doubled too.
    EXPECT_EQ(ExpandSearchPattern({QStringLiteral("['`]")}, QStringLiteral("'")), QStringLiteral("[''`]"));
}

}  // namespace
}  // namespace velka
