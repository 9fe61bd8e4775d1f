/*
 * Checks formatDateTime and formatSqlDateTime by writing fixed moments through patterns and
 * comparing whole strings. Both depend on process-wide format settings, so the fixture pins the
 * Greek ones around each test. Two tests then lay a dotted separator over them to show which of
 * the two functions follows it.
 */
#include "util/date_format.h"

#include <gtest/gtest.h>

#include "tests/util/format_settings_guard.h"

namespace velka {
namespace {

// Day 7 and month 3 differ and have one digit, so swapped order or missing padding shows. Hour 14
// separates the clocks (14 against 02 pm), and 42 ms separates z (42) from zzz (042).
const QDateTime kStamp(QDate(2025, 3, 7), QTime(14, 5, 9, 42));

class DateFormatTest : public ::testing::Test {
protected:
    test::FormatSettingsGuard greek_;
};

TEST_F(DateFormatTest, WritesThePatternLetters) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"m/d/y", "3/7/25"},
        {"m/d/y HH:nn:ss", "3/7/25 14:05:09"},
        {"mm/dd/yyyy", "03/07/2025"},
        {"yyyy_mm_dd_hh_nn_ss", "2025_03_07_14_05_09"},
        {"hh:mm:ss:zzz", "14:05:09:042"},  // m right after an hour is the minute
        {"h:m d/m", "14:5 7/3"},           // after a day it is the month again
        {"z", "42"},
        {"hh:nn am/pm", "02:05 pm"},
        {"h a/p", "2 p"},
        {"'at' hh \"o'clock\"", "at 14 o'clock"},
        {"c", "7/3/2025 14:05:09"},
        {"ddddd t", "7/3/2025 14:05"},
        {"ddd dddd mmm mmmm", "Fri Friday Mar March"},
        {"yyy", "2025"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), kStamp), QString::fromUtf8(c.expected)) << c.pattern;
}

TEST_F(DateFormatTest, MidnightTakesTwelveOnTheTwelveHourClockAndCShowsNoTime) {
    // Day 15 cannot be a month, so the c result also proves that the day comes first.
    const QDateTime midnight(QDate(2024, 1, 15), QTime(0, 0));
    EXPECT_EQ(formatDateTime(QStringLiteral("h AM/PM"), midnight), QStringLiteral("12 AM"));
    EXPECT_EQ(formatDateTime(QStringLiteral("c"), midnight), QStringLiteral("15/1/2024"));
}

TEST_F(DateFormatTest, SeparatorsComeFromTheSettings) {
    FormatSettings dotted;
    dotted.dateSeparator = QLatin1Char('.');
    dotted.timeSeparator = QLatin1Char('.');
    // Guards nest: this one puts the Greek settings back before greek_ restores those from before
    // the test.
    test::FormatSettingsGuard guard(dotted);
    EXPECT_EQ(formatDateTime(QStringLiteral("m/d/yyyy HH:nn"), kStamp), QStringLiteral("3.7.2025 14.05"));
}

TEST_F(DateFormatTest, SqlDatesReadTheSameWhateverTheDateSeparator) {
    FormatSettings dotted;
    dotted.dateSeparator = QLatin1Char('.');
    test::FormatSettingsGuard guard(dotted);
    EXPECT_EQ(formatSqlDateTime(QStringLiteral("m/d/yyyy HH:nn:ss"), kStamp), QStringLiteral("3/7/2025 14:05:09"));
    EXPECT_EQ(formatSqlDateTime(QStringLiteral("m/d/yyyy"), kStamp), QStringLiteral("3/7/2025"));
    // Digits in the pattern pass through as they stand, so the stamp's own 14:05:09 gives way to
    // the last second of the day.
    EXPECT_EQ(formatSqlDateTime(QStringLiteral("m/d/yyyy 23:59:59"), kStamp), QStringLiteral("3/7/2025 23:59:59"));
}

}  // namespace
}  // namespace velka
