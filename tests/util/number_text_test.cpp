/*
 * Checks conversions between text and numbers: digit tests, text to integer, text to floating
 * point, and numbers to padded text. Most tests run a table of inputs and expected results through
 * one function and print the failing input. The decimal separator and the currency come from
 * shared format settings, which guard objects set for a test. The fixtures install Greek settings,
 * with a decimal comma and the euro sign after the number, and single tests put a second guard on
 * top for other settings.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/util/format_settings_guard.h"
#include "util/errors.h"

namespace velka {
namespace {

TEST(IsDigitsOnly, TrueOnlyForNonBlankDigitText) {
    EXPECT_TRUE(isDigitsOnly(QStringLiteral("0123")));
    EXPECT_FALSE(isDigitsOnly(QStringLiteral("12 3")));
    EXPECT_FALSE(isDigitsOnly(QString()));
    EXPECT_FALSE(isDigitsOnly(QStringLiteral("  ")));
    EXPECT_FALSE(isDigitsOnly(QStringLiteral("-1")));
    EXPECT_FALSE(isDigitsOnly(QStringLiteral("١٢")));  // Arabic-Indic digits are not 0 to 9
}

TEST(DigitsToInt, CollectsDigitsAndNegatesOnAnyMinus) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Everything but digits is skipped and a minus counts wherever it stands, so "A-12b3" gives
    // -123 and "12-" gives -12. The thirteen digits of "0002147483647" still fit, because the
    // value decides and not the length.
    const Case cases[] = {
        {"A-12b3", -123},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"12-", -12},
        {"0002147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"1 2 3", 123},
    };
    for (const Case& c : cases) EXPECT_EQ(digitsToInt(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(DigitsToInt, DigitsBeyondTheIntegerRangeRaiseAConversionError) {
    // -2147483648 would fit a 32-bit integer, yet it must raise too: the digits are judged without
    // their sign, and 2147483648 is one above the maximum.
    for (const char* text : {"2147483648", "-2147483648", "99999999999999999999999"}) {
        try {
            digitsToInt(QString::fromUtf8(text));
            ADD_FAILURE() << text << " did not raise";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
            EXPECT_TRUE(e.message().contains(QStringLiteral("2147483648")) ||
                        e.message().contains(QStringLiteral("9999")));
        }
    }
}

class CleanTextToFloatTest : public ::testing::Test {
    // As a member, the guard is in place before each test body starts and lasts until it has
    // ended.
    test::FormatSettingsGuard greek_;
};

TEST_F(CleanTextToFloatTest, KeepsDigitsOneLeadingMinusAndTheFirstSeparator) {
    struct Case {
        const char* text;
        double expected;
    };
    // A minus counts only before the first digit: "x-3" is -3 but "1-2" is 12. Of several
    // separators the first stays, so "1,2,3" reads as 1,23, and the dot in "1.000,5" is dropped
    // like a letter.
    const Case cases[] = {
        {"12a,5b", 12.5}, {"1-2", 12}, {"--5", -5}, {"1,2,3", 1.23}, {"-", 0},    {"abc", 0},    {"3x", 3},
        {"", 0},          {"   ", 0},  {",", 0},    {",5", 0.5},     {"12,", 12}, {"-,5", -0.5}, {"1.000,5", 1000.5},
        {"€ 7,20", 7.2},  {"x-3", -3},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(cleanTextToFloat(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(CleanTextToFloatTest, MinusWithOnlyTheSeparatorRaisesAConversionError) {
    // "a-b,c" is reduced to "-," as well. A lone "-" or a lone "," gives 0 instead, so only the
    // two together raise.
    EXPECT_THROW(cleanTextToFloat(QStringLiteral("-,")), ConvertError);
    EXPECT_THROW(cleanTextToFloat(QStringLiteral("a-b,c")), ConvertError);
}

TEST_F(CleanTextToFloatTest, ReadsTheSeparatorOfTheSettings) {
    FormatSettings dot;
    dot.decimalSeparator = QLatin1Char('.');
    test::FormatSettingsGuard english(dot);
    // With the dot as separator the comma is now the character that is dropped.
    EXPECT_DOUBLE_EQ(cleanTextToFloat(QStringLiteral("1,000.5")), 1000.5);
}

class FormatPaddedNumberTest : public ::testing::Test {
protected:
    static QString format(int intDigits, int decimalsCode, double value) {
        return formatPaddedNumber(intDigits, decimalsCode, WithCurrency::no, value);
    }
    test::FormatSettingsGuard greek_;
};

TEST_F(FormatPaddedNumberTest, PadsWithSpacesAndKeepsTheLastIntegerDigit) {
    struct Case {
        int intDigits;
        int decimalsCode;
        double value;
        const char* expected;
    };
    // The hundreds of decimalsCode choose the rounding and the rest is the number of decimals. 102
    // takes 7.9 down to the whole number 7 and still writes two decimals; 202 rounds towards
    // positive infinity, so -7.9 becomes -7. Rounding comes before padding: 99.999 turns into
    // 100,00 and then gets one space to fill four integer places.
    const Case cases[] = {
        {4, 2, 12.5, "  12,50"},
        {4, 2, -12.5, "-12,50"},  // negative numbers are not padded
        {4, 2, 0.5, "   0,50"},
        {1, 102, 7.9, "7,00"},  // +100: rounded down
        {1, 202, 7.1, "8,00"},  // +200: rounded up
        {3, 202, -7.9, "-7,00"},
        {4, 2, 1234.5, "1234,50"},
        {2, 2, 12345.678, "12345,68"},  // more digits than asked are all written
        {4, 2, 1.005, "   1,01"},       // half away from zero, as the value reads
        {4, 2, -0.005, "-0,01"},
        {4, 2, -0.001, "  0,00"},  // rounds to zero: no minus sign (one digit less, as negative)
        {4, 0, 7, "   7"},         // no decimals: no separator
        {4, 100, 7.9, "   7"},
        {0, 1, 3.25, "3,3"},
        {15, 12, 0.25, "         0,2500000000"},  // at most 10 integer digits and 10 decimals
        {4, 2, 99.999, " 100,00"},
        {4, 2, 10, "  10,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.intDigits, c.decimalsCode, c.value), QString::fromUtf8(c.expected))
            << c.intDigits << " " << c.decimalsCode << " " << c.value;
}

TEST_F(FormatPaddedNumberTest, WritesTheCurrencyWhereTheSettingsPutIt) {
    EXPECT_EQ(formatPaddedNumber(4, 2, WithCurrency::yes, 12.5), QStringLiteral("  12,50 €"));
    FormatSettings before;
    before.currencySymbol = QStringLiteral("$");
    before.decimalSeparator = QLatin1Char('.');
    before.currencyPosition = FormatSettings::CurrencyPosition::before;
    test::FormatSettingsGuard dollars(before);
    // The padded number is "  12.50"; the symbol and one separating space go in front of it, which
    // makes three spaces after the dollar sign.
    EXPECT_EQ(formatPaddedNumber(4, 2, WithCurrency::yes, 12.5), QStringLiteral("$   12.50"));
}

TEST_F(FormatPaddedNumberTest, NotANumberAndInfinitiesAreNamed) {
    EXPECT_EQ(format(4, 2, std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    EXPECT_EQ(format(4, 2, std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(format(4, 2, -std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
    // 1e20 is beyond a 64-bit integer, so the integer digits must not be produced through one.
    EXPECT_EQ(format(4, 2, 1e20), QStringLiteral("100000000000000000000,00"));
}

}  // namespace
}  // namespace velka
