// The values of the types Firebird 4 and later return (time zones, INT128, DECFLOAT), decoded
// from hand-built message buffers as the server lays them out, and the formats asked of the
// server in their place for each client library.
#include "db/database_error.h"
#include "db/fb4_types.h"
#include "db/fb_message.h"
#include "db/text_codec.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstring>
#include <functional>
#include <limits>

namespace velka::db {
namespace {

using namespace Qt::Literals::StringLiterals;

// Firebird counts an ISC_DATE in days from this date, so 1 January 2026 is day 61041. A different
// origin would shift each expected date by the same number of days.
const QDate kDayZero(1858, 11, 17);

// A message of one field: the NULL flag at 0, the value at 8.
template <class T>
QVariant decode(unsigned type, const T& value, int scale = 0, short null = 0) {
    // Zeroed, so the gap between the flag and the value holds no stray bytes, and aligned to 8, so
    // the value at offset 8 is aligned as well.
    alignas(8) unsigned char buffer[8 + sizeof(T)] = {};
    // 0 means a value is present. The time zone test passes -1, Firebird's mark for NULL.
    std::memcpy(buffer, &null, sizeof null);
    std::memcpy(buffer + 8, &value, sizeof value);
    FieldLayout field;
    field.type = type;
    field.scale = scale;
    // The length follows from T alone, so a caller has to pass a type of exactly the size the
    // server sends for `type`.
    field.length = sizeof(T);
    field.offset = 8;
    field.nullOffset = 0;
    const TextCodec codec(u"UTF8"_s);
    return decodeField(field, buffer, codec);
}

// The time counts in ten-thousandths of a second, hence milliseconds times 10: 22:30:15.123 is
// 81015123 ms and becomes 810151230. The argument has to be in UTC already, for its date and time
// are taken as they stand.
ISC_TIMESTAMP timestamp(const QDateTime& utc) {
    return {ISC_DATE(kDayZero.daysTo(utc.date())), ISC_TIME(utc.time().msecsSinceStartOfDay()) * 10};
}

// Low word first, then the high word, filled with the sign: -5 gives a low word of 2^64 - 5 and a
// high word of all ones. With a zero high word it would read as a large positive number.
fb4::Int128 int128(qint64 value) { return {ISC_UINT64(value), value < 0 ? ~ISC_UINT64(0) : ISC_UINT64(0)}; }

TEST(Fb4Values, ATimestampWithTimeZoneReadsAsTheWallClockOfItsZone) {
    struct Case {
        QDateTime utc;
        // Signed minutes to add to UTC: 03:00 with -330 is 21:30 on the day before.
        short offsetMinutes;
        QDateTime wallClock;
    };
    const Case cases[] = {
        // +02:00 (Athens in winter), over midnight into the next day.
        {QDateTime(QDate(2026, 3, 28), QTime(22, 30, 15, 123), Qt::UTC), 120,
         QDateTime(QDate(2026, 3, 29), QTime(0, 30, 15, 123))},
        // -05:30, back over midnight and the year.
        {QDateTime(QDate(2026, 1, 1), QTime(3, 0), Qt::UTC), -330, QDateTime(QDate(2025, 12, 31), QTime(21, 30))},
        {QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7), Qt::UTC), 0, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))},
    };
    for (const Case& c : cases) {
        // The middle member stays 0 in each case while the wall clocks differ, so the shift has to
        // come from the offset.
        const fb4::TimestampTzEx value{timestamp(c.utc), 0, c.offsetMinutes};
        const QVariant read = decode(fb4::timestampTzEx, value);
        ASSERT_EQ(read.typeId(), QMetaType::QDateTime);
        EXPECT_EQ(read.toDateTime(), c.wallClock) << c.offsetMinutes;
        // Comparing two QDateTime values compares instants, so on a machine running in UTC a
        // result still marked as UTC would pass the line above. The time spec therefore has its
        // own check.
        EXPECT_EQ(read.toDateTime().timeSpec(), Qt::LocalTime) << "compared with the POS's plain timestamps";
    }
    EXPECT_FALSE(decode(fb4::timestampTzEx, fb4::TimestampTzEx{}, 0, -1).isValid()) << "NULL";
}

TEST(Fb4Values, ATimeWithTimeZoneReadsAsTheWallClockOfItsZone) {
    // Paired by index with wallClock below. A time has no date to carry into, so it wraps at
    // midnight: 23:15 plus 120 minutes is 01:15, and 02:00 minus 330 minutes is 20:30.
    const std::pair<QTime, short> utc[] = {{QTime(23, 15), 120}, {QTime(2, 0), -330}, {QTime(12, 0, 1, 500), 0}};
    const QTime wallClock[] = {QTime(1, 15), QTime(20, 30), QTime(12, 0, 1, 500)};
    for (std::size_t i = 0; i < std::size(utc); ++i) {
        const fb4::TimeTzEx value{ISC_TIME(utc[i].first.msecsSinceStartOfDay()) * 10, 0, utc[i].second};
        EXPECT_EQ(decode(fb4::timeTzEx, value).toTime(), wallClock[i]) << utc[i].second;
    }
}

// A value of scale 0 that fits 64 bits reads as qint64, the others as double. The scale decides
// even where the number is whole: 0 with scale -2 reads as 0.0, and 7 with scale 2 as 700.0.
TEST(Fb4Values, An128BitIntegerReadsExactlyWithItsScale) {
    constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
    const fb4::Int128 twoTo64{0, 1};
    // The top bit alone is -2^127. Its magnitude has no positive counterpart in a signed 128-bit
    // integer, so writing its digits by plain negation would overflow.
    const fb4::Int128 int128Min{0, ISC_UINT64(1) << 63};
    struct Case {
        fb4::Int128 value;
        int scale;
        const char* text;
        QVariant read;
    };
    const Case cases[] = {
        {int128(0), 0, "0", qint64(0)},
        {int128(12345), 0, "12345", qint64(12345)},
        {int128(-1), 0, "-1", qint64(-1)},
        {int128(int64Max), 0, "9223372036854775807", qint64(int64Max)},
        {int128(std::numeric_limits<qint64>::min()), 0, "-9223372036854775808", std::numeric_limits<qint64>::min()},
        // Beyond 64 bits: the nearest double.
        {twoTo64, 0, "18446744073709551616", 18446744073709551616.0},
        {int128Min, 0, "-170141183460469231731687303715884105728", -170141183460469231731687303715884105728.0},
        // Scaled: a SUM of NUMERIC(18,2) on Firebird 4 is a NUMERIC(38,2).
        {int128(12345), -2, "123.45", 123.45},
        {int128(-12345), -2, "-123.45", -123.45},
        {int128(-5), -2, "-0.05", -0.05},
        {int128(7), -3, "0.007", 0.007},
        {int128(0), -2, "0.00", 0.0},
        {int128(1000000000000010), -2, "10000000000000.10", 10000000000000.10},
        {twoTo64, -4, "1844674407370955.1616", 1844674407370955.1616},
        {int128(7), 2, "700", 700.0},
    };
    for (const Case& c : cases) {
        // The text keeps each digit, also where the variant below can hold just the nearest
        // double.
        EXPECT_EQ(int128Text(c.value, c.scale), QString::fromLatin1(c.text));
        const QVariant read = decode(fb4::int128, c.value, c.scale);
        // QVariant compares numbers across types, so qint64(0) would equal 0.0. Without this check
        // a wrong result type would go unnoticed.
        EXPECT_EQ(read.typeId(), c.read.typeId()) << c.text;
        EXPECT_EQ(read, c.read) << c.text;
    }
}

TEST(Fb4Values, TypesNoClientReadsAreAskedInAReadableFormat) {
    struct Case {
        unsigned type;
        int scale;
        unsigned client;
        // No value means the column is left in the type the server described.
        std::optional<ParamFormat> asked;
    };
    // The second number is the size in bytes: a timestamp is a 4-byte date and a 4-byte time, a
    // time alone takes 4.
    const ParamFormat legacyTimestamp{SQL_TIMESTAMP, 8};
    const ParamFormat legacyTime{SQL_TYPE_TIME, 4};
    const ParamFormat asDouble{SQL_DOUBLE, 8};
    const ParamFormat asInt64{SQL_INT64, 8};
    const Case cases[] = {
        // A Firebird 3 client library: the server converts to the types it knows.
        {fb4::timestampTz, 0, 3, legacyTimestamp},
        {fb4::timestampTzEx, 0, 3, legacyTimestamp},
        {fb4::timeTz, 0, 3, legacyTime},
        {fb4::timeTzEx, 0, 3, legacyTime},
        {fb4::int128, -2, 3, asDouble},
        {fb4::int128, 0, 3, asInt64},
        {fb4::decFloat16, 0, 3, asDouble},
        {fb4::decFloat34, 0, 3, asDouble},
        // A Firebird 4 or 5 client library: a zone's ID still as the session's wall clock, the
        // offset forms and INT128 as they are.
        {fb4::timestampTz, 0, 5, legacyTimestamp},
        {fb4::timeTz, 0, 4, legacyTime},
        {fb4::timestampTzEx, 0, 4, std::nullopt},
        {fb4::timeTzEx, 0, 5, std::nullopt},
        {fb4::int128, -2, 5, std::nullopt},
        {fb4::decFloat34, 0, 5, asDouble},
        // The types of Firebird 2.5 and 3 stay.
        {SQL_TIMESTAMP, 0, 3, std::nullopt},
        {SQL_INT64, -2, 5, std::nullopt},
        {SQL_VARYING, 0, 4, std::nullopt},
        {SQL_BOOLEAN, 0, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        FieldLayout column;
        column.type = c.type;
        column.scale = c.scale;
        EXPECT_EQ(readableFormat(column, c.client), c.asked) << c.type << " client " << c.client;
    }
}

TEST(Fb4Values, AValueNotAskedInAReadableFormatStopsWithWhatToSetOnTheServer) {
    // Takes a callable, not a value, because the decoding has to happen inside the try block for
    // its error to be caught.
    auto expectRefused = [](const std::function<QVariant()>& read, const QString& type) {
        try {
            read();
            // Reached when nothing was thrown. ADD_FAILURE records the failure without throwing,
            // so the catch below does not swallow it.
            ADD_FAILURE() << qPrintable(type) << " was read";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(type)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(u"DataTypeCompatibility = 3.0"_s)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(u"SET BIND OF"_s)) << qPrintable(e.message());
        }
    };
    // Passed to decode() as an array, so T is the whole array and the field length comes out as
    // 16.
    const unsigned char decFloat34[16] = {0x22, 0x08};
    expectRefused([&] { return decode(fb4::decFloat34, decFloat34); }, u"DECFLOAT(34)"_s);
    // With a zone's ID only: its offset would take the server's time zone database.
    expectRefused([] { return decode(fb4::timestampTz, fb4::TimestampTzEx{}); }, u"TIMESTAMP WITH TIME ZONE"_s);

    // Called directly, since decode() has no server whose version the message could name. The
    // remedy names DECFLOAT without its precision, although the type is shown as DECFLOAT(16).
    const QString message = unreadableType(fb4::decFloat16, u"LI-V5.0.1.1469 Firebird 5.0"_s);
    EXPECT_TRUE(message.contains(u"(LI-V5.0.1.1469 Firebird 5.0)"_s)) << qPrintable(message);
    EXPECT_TRUE(message.contains(u"DECFLOAT(16)"_s)) << qPrintable(message);
    EXPECT_TRUE(message.contains(u"SET BIND OF DECFLOAT TO LEGACY"_s)) << qPrintable(message);
}

}  // namespace
}  // namespace velka::db
