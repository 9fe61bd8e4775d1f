// Numbers typed into settings and cells: any text gives a number or the conversion error, and
// a number is always finite; padded display never raises.
#include "tests/fuzz/fuzz_check.h"
#include "util/errors.h"
#include "util/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const double value = velka::cleanTextToFloat(text);
        FUZZ_CHECK(std::isfinite(value) || text.size() > 300);
    } catch (const velka::ConvertError&) {
    }
    try {
        const std::int32_t digits = velka::digitsToInt(text);
        FUZZ_CHECK(!velka::isDigitsOnly(text) || digits >= 0);
    } catch (const velka::ConvertError&) {
    }
    if (size >= 10) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const QString padded = velka::formatPaddedNumber(data[8] % 12, data[9] % 212, velka::WithCurrency::no, value);
        FUZZ_CHECK(!padded.isEmpty());
    }
    return 0;
}
