/*
 * Checks the conversions between database values, texts, numbers and dates, which depend on one
 * global set of format settings. Each test starts from the Greek settings, with a decimal comma
 * and day before month, and some change a setting midway to show that the next call follows it.
 * The same values go through both directions, writing and reading, so the two must agree on
 * separators and field order. Text that does not fit raises ConvertError, while NULL gives zero or
 * empty.
 */
#include "db/value_convert.h"

#include "util/errors.h"
#include "util/format_settings.h"

#include <gtest/gtest.h>

namespace velka::db {
namespace {

class ValueConvertTest : public ::testing::Test {
protected:
    void SetUp() override { formatSettings() = FormatSettings::greek(); }
    // formatSettings() hands out a reference to shared state, so a separator changed by one test
    // would otherwise reach tests outside this fixture.
    void TearDown() override { formatSettings() = FormatSettings::greek(); }
};

TEST_F(ValueConvertTest, FloatsWriteFifteenSignificantDigitsWithTheDecimalSeparator) {
    struct Case {
        double value;
        const char* text;
    };
    // Rounding to 15 digits turns 0.1 + 0.2, stored as 0.30000000000000004, into 0,3. Plain
    // notation holds down to 0,00001 and up to 15 whole digits; 0.000001 and 1e15 switch to an
    // exponent.
    const Case cases[] = {
        {0, "0"},
        {12.5, "12,5"},
        {-3, "-3"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {1234567.25, "1234567,25"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {-2.5e-7, "-2,5E-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueToString(c.value, DataType::floating), QString::fromUtf8(c.text)) << c.value;
    formatSettings().decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(valueToString(12.5, DataType::floating), QStringLiteral("12.5"));
}

TEST_F(ValueConvertTest, TextsReadAsNumbersWithTheConfiguredSeparatorOnly) {
    EXPECT_DOUBLE_EQ(textToFloat(QStringLiteral("12,5")), 12.5);
    // Blanks on both sides are accepted for a float. An integer allows them in front only: "42 "
    // is refused below.
    EXPECT_DOUBLE_EQ(textToFloat(QStringLiteral(" -1,5E3 ")), -1500);
    EXPECT_EQ(textToInt(QStringLiteral("  42")), 42);
    // The point is neither a decimal nor a skipped thousands separator here, so "12.5" and
    // "1.000,5" fail instead of being read as another number.
    for (const char* bad : {"12.5", "1.000,5", "abc", "", "-", "1,2,3"})
        EXPECT_THROW(textToFloat(QString::fromUtf8(bad)), ConvertError) << bad;
    // 99999999999 does not fit 32 bits and is refused, not wrapped.
    for (const char* bad : {"4,5", "x", "", "99999999999", "42 "})
        EXPECT_THROW(textToInt(QString::fromUtf8(bad)), ConvertError) << bad;
}

TEST_F(ValueConvertTest, ErrorMessageNamesTheText) {
    try {
        textToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid integer value"));
        // The reported class name is a text of its own and differs from the C++ type ConvertError.
        EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
    }
}

TEST_F(ValueConvertTest, DatesFollowTheShortDateFormat) {
    const QDateTime stamp(QDate(2025, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(valueToString(QDate(2025, 3, 7), DataType::date), QStringLiteral("7/3/2025"));
    EXPECT_EQ(valueToString(stamp, DataType::dateTime), QStringLiteral("7/3/2025 14:05:09"));
    EXPECT_EQ(valueToString(stamp, DataType::date), QStringLiteral("7/3/2025"));
    // A time of exactly midnight is left out, so such a stamp reads like a plain date.
    EXPECT_EQ(valueToString(QDateTime(QDate(2025, 3, 7), QTime(0, 0)), DataType::dateTime), QStringLiteral("7/3/2025"));
    formatSettings().shortDateFormat = QStringLiteral("m/d/yy");
    // The slash in the format stands for the configured separator: "m/d/yy" now writes 3-7-25.
    formatSettings().dateSeparator = QLatin1Char('-');
    EXPECT_EQ(valueToString(QDate(2025, 3, 7), DataType::date), QStringLiteral("3-7-25"));
    EXPECT_EQ(textToDate(QStringLiteral("3-7-25")), QDate(2025, 3, 7));
    // "mm" is the month and "nn" the minutes; quoted text is copied as it is.
    EXPECT_EQ(formatDateTime(QStringLiteral("yyyymmdd hh:nn \"at\" dd"), stamp),
              QStringLiteral("20250307 14:05 at 07"));
    // Straight after the hours "mm" means minutes: 05 from 14:05, not 03 for March.
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:mm"), stamp), QStringLiteral("14:05"));
}

TEST_F(ValueConvertTest, TextsReadAsDatesInTheFormatOrder) {
    EXPECT_EQ(textToDate(QStringLiteral("7/3/2025")), QDate(2025, 3, 7));
    EXPECT_EQ(textToDate(QStringLiteral("7/3/25")), QDate(2025, 3, 7));
    EXPECT_EQ(textToDateTime(QStringLiteral("7/3/2025 14:05:09")), QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    // The seconds may be missing and count as zero.
    EXPECT_EQ(textToDateTime(QStringLiteral("7/3/2025 14:05")), QDateTime(QDate(2025, 3, 7), QTime(14, 5)));
    // In order: a day February does not have, a separator other than the configured one, no date
    // at all, and an hour past 23.
    for (const char* bad : {"31/2/2025", "7-3-2025", "x", "7/3/2025 25:00"})
        EXPECT_THROW(textToDateTime(QString::fromUtf8(bad)), ConvertError) << bad;
}

TEST_F(ValueConvertTest, ConvertToGivesTheVariantTypeOfTheColumn) {
    EXPECT_EQ(convertTo(QStringLiteral("42"), DataType::integer), QVariant(42));
    EXPECT_EQ(convertTo(2.5, DataType::integer), QVariant(2));  // half to even
    EXPECT_EQ(convertTo(3.5, DataType::integer), QVariant(4));
    EXPECT_EQ(convertTo(QStringLiteral("2,5"), DataType::floating), QVariant(2.5));
    EXPECT_EQ(convertTo(7, DataType::floating), QVariant(7.0));
    EXPECT_EQ(convertTo(2.5, DataType::text), QVariant(QStringLiteral("2,5")));
    EXPECT_EQ(convertTo(QStringLiteral("7/3/2025"), DataType::date), QVariant(QDate(2025, 3, 7)));
    EXPECT_EQ(convertTo(QDate(2025, 3, 7), DataType::dateTime), QVariant(QDateTime(QDate(2025, 3, 7), QTime(0, 0))));
    EXPECT_EQ(convertTo(QStringLiteral("True"), DataType::boolean), QVariant(true));
    // An empty text becomes NULL for a number, but stays an empty text for a text column, as
    // checked two lines down.
    EXPECT_FALSE(convertTo(QString(), DataType::integer).isValid());
    EXPECT_FALSE(convertTo(QVariant(), DataType::text).isValid());
    EXPECT_EQ(convertTo(QString(), DataType::text), QVariant(QString()));
    EXPECT_THROW(convertTo(QStringLiteral("x"), DataType::integer), ConvertError);
    // A smallint ends at 32767; a larger number is an error and is not cut to 16 bits.
    EXPECT_THROW(convertTo(40000, DataType::smallint), ConvertError);
    EXPECT_THROW(convertTo(QStringLiteral("maybe"), DataType::boolean), ConvertError);
}

TEST_F(ValueConvertTest, NullReadsZeroAndEmpty) {
    EXPECT_EQ(valueToString(QVariant(), DataType::integer), QString());
    EXPECT_EQ(valueToInt(QVariant(), DataType::integer), 0);
    EXPECT_EQ(valueToFloat(QVariant(), DataType::floating), 0.0);
    // The second argument is the type the value has, not the one wanted: here a text is parsed.
    EXPECT_EQ(valueToInt(QStringLiteral("12"), DataType::text), 12);
    // Rounded to the nearest integer, not cut off to 7.
    EXPECT_EQ(valueToInt(7.6, DataType::floating), 8);
    EXPECT_EQ(valueToString(true, DataType::boolean), QStringLiteral("True"));
}

}  // namespace
}  // namespace velka::db
