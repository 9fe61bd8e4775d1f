// The data types Firebird 4 added, as the OO API describes them. The client headers this
// program is built with are Firebird 3's, which lack them; servers of Firebird 4 and later
// return them (CURRENT_TIMESTAMP WITH TIME ZONE, INT128 sums of 64-bit numbers, DECFLOAT
// columns), so their codes and message layouts are defined here, once. Private to the
// data-access layer.
#pragma once

#include <firebird/Interface.h>

namespace velka::db::fb4 {

// The SQL type codes of the message metadata (without the nullable bit).
constexpr unsigned timestampTz = 32754;    // date, UTC time, time zone ID
constexpr unsigned timestampTzEx = 32748;  // the same and the zone's offset in minutes
constexpr unsigned timeTz = 32756;         // UTC time, time zone ID
constexpr unsigned timeTzEx = 32750;       // the same and the zone's offset in minutes
constexpr unsigned int128 = 32752;         // a 128-bit integer, scaled like NUMERIC
constexpr unsigned decFloat16 = 32760;     // DECFLOAT(16), IEEE 754 decimal64
constexpr unsigned decFloat34 = 32762;     // DECFLOAT(34), IEEE 754 decimal128

// Asked of every attachment: a server of Firebird 4 or later gives its new types as those of
// Firebird 3 for the whole session, so that a client library of Firebird 3 (which fails to
// prepare a statement returning a type it does not know) reads every value: times with a time
// zone as the session's wall clock, INT128 as BIGINT (an overflow error beyond), DECFLOAT as
// DOUBLE PRECISION. Servers before Firebird 4 ignore the item.
constexpr unsigned char dpbSetBind = 93;  // isc_dpb_set_bind
constexpr const char* legacyBinds = "time zone to legacy; int128 to legacy; decfloat to legacy";

// The message layouts of the values, in the machine's byte order. The UTC date and time are
// those of ISC_TIMESTAMP; `offsetMinutes` is east of UTC.
struct TimestampTzEx {
    ISC_TIMESTAMP utc;
    ISC_USHORT zone;
    ISC_SHORT offsetMinutes;
};
struct TimeTzEx {
    ISC_TIME utc;
    ISC_USHORT zone;
    ISC_SHORT offsetMinutes;
};
// Two's complement, the low 64 bits first (little-endian machines).
struct Int128 {
    ISC_UINT64 low;
    ISC_UINT64 high;
};

static_assert(sizeof(TimestampTzEx) == 12 && sizeof(TimeTzEx) == 8 && sizeof(Int128) == 16);

}  // namespace velka::db::fb4
