/*
 * Checks string helpers that pad, test for blanks, pick and count separated fields, and write
 * numbers in binary. Each test calls its helper directly, and no state is shared between them. The
 * cases dwell on the edges: null strings, counts of zero or less, empty fields and widths beyond
 * the value.
 */
#include "util/text.h"

#include <gtest/gtest.h>

namespace velka {
namespace {

TEST(SpaceString, GivesCountSpacesAndNothingForZeroOrLess) {
    EXPECT_EQ(spaceString(3), QStringLiteral("   "));
    EXPECT_EQ(spaceString(0), QString());
    EXPECT_EQ(spaceString(-2), QString());
}

TEST(IsBlank, OnlySpacesCountAsBlank) {
    EXPECT_TRUE(isBlank(QString()));
    EXPECT_TRUE(isBlank(QStringLiteral("   ")));
    // Tabs and line ends are content here, unlike in QString::trimmed(), so such a text is not
    // blank.
    EXPECT_FALSE(isBlank(QStringLiteral("\t")));
    EXPECT_FALSE(isBlank(QStringLiteral(" \r\n")));
    EXPECT_FALSE(isBlank(QStringLiteral(" a ")));
}

TEST(ValueIfSet, GivesTheValueOnlyWhenTheTestIsNotBlank) {
    EXPECT_EQ(valueIfSet(QStringLiteral("and code=?"), QStringLiteral("RC1")), QStringLiteral("and code=?"));
    EXPECT_EQ(valueIfSet(QStringLiteral("and code=?"), QStringLiteral("  ")), QString());
    // A lone tab counts as set, in line with isBlank().
    EXPECT_EQ(valueIfSet(QStringLiteral("x"), QStringLiteral("\t")), QStringLiteral("x"));
}

TEST(WordAt, SplitsOnOneSeparatorCountingFromOne) {
    struct Case {
        const char* text;
        int n;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a,b,c", 1, "a"}, {"a,b,c", 2, "b"}, {"a,b,c", 3, "c"},
        {"a,b,c", 4, ""},    // beyond the last field
        {"a,b,c", 0, "c"},   // 0 never matches: the last field
        {"a,,c", 2, ""},     // two separators enclose an empty field
        {"a,b,", 3, ""},     // a trailing separator is followed by an empty field
        {"a,b,", 4, ""},
        {"", 1, ""},
        {"abc", 1, "abc"},
        {",a", 1, ""},
        {"a,b,c", 255, ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(wordAt(QString::fromUtf8(c.text), c.n, QLatin1Char(',')), QString::fromUtf8(c.expected))
            << c.text << " field " << c.n;
}

TEST(WordAt, BlankSeparatorSplitsNamesIntoWords) {
    const QString name = QStringLiteral("Παπαδόπουλος  Γιώργος");
    EXPECT_EQ(wordAt(name, 1, QLatin1Char(' ')), QStringLiteral("Παπαδόπουλος"));
    // Two blanks in a row are not merged. They enclose an empty second field, which moves the
    // first name to field 3.
    EXPECT_EQ(wordAt(name, 2, QLatin1Char(' ')), QString());
    EXPECT_EQ(wordAt(name, 3, QLatin1Char(' ')), QStringLiteral("Γιώργος"));
}

TEST(WordCount, CountsSeparatorsPlusOneWhenAnythingElseIsThere) {
    const QChar bar = QLatin1Char('|');
    EXPECT_EQ(wordCount(QStringLiteral("a|b"), bar), 2);
    // With nothing but separators the extra one is not added: "|" gives 1 and "|||" gives 3, while
    // "a||" gives 2 + 1 = 3.
    EXPECT_EQ(wordCount(QStringLiteral("|"), bar), 1);
    EXPECT_EQ(wordCount(QStringLiteral("a||"), bar), 3);
    EXPECT_EQ(wordCount(QString(), bar), 0);
    EXPECT_EQ(wordCount(QStringLiteral("|||"), bar), 3);
    EXPECT_EQ(wordCount(QStringLiteral("one\rtwo\rthree"), QLatin1Char('\r')), 3);
}

TEST(IntToBinary, WritesTheLowDigitsHighestBitFirst) {
    EXPECT_EQ(intToBinary(5, 4), QStringLiteral("0101"));
    // 5 is 101 in binary; a width of 2 keeps the low 01 and drops the rest without an error.
    EXPECT_EQ(intToBinary(5, 2), QStringLiteral("01"));
    EXPECT_EQ(intToBinary(5, 0), QString());
    // Asked for 40 digits, the result stops at the 32 bits of the value and is not padded with
    // zeros.
    EXPECT_EQ(intToBinary(0xFFFFFFFFu, 40), QString(32, QLatin1Char('1')));
    EXPECT_EQ(intToBinary(0x80000000u, 32), QLatin1Char('1') + QString(31, QLatin1Char('0')));
}

}  // namespace
}  // namespace velka
