// Money in whole cents: binary noise never decides a cent, halves go away from zero, and the
// text is the decimal amount a person reads.
#include "sync/cents.h"

#include <gtest/gtest.h>

namespace velka::test {
namespace {

TEST(CentsTest, AmountsRoundToWholeCentsWhateverTheirBinaryNoise) {
    const struct {
        double amount;
        sync::Cents cents;
        const char* text;
    } cases[] = {
        {0, 0, "0.00"},
        {28.3, 2830, "28.30"},
        {0.1 + 0.2, 30, "0.30"},                   // 0.30000000000000004
        {0.125, 13, "0.13"},                       // a half, exactly
        {0.12499999999999999, 13, "0.13"},         // the same half, as a sum may leave it
        {12.4 * 100 / 124 * 1.24, 1240, "12.40"},  // a price without VAT and back
        {2.675, 268, "2.68"},                      // stored as 2.67499999999999982236431605997495353221893310546875
        {0.004999, 0, "0.00"},
        {-0.125, -13, "-0.13"},
        {-0.05, -5, "-0.05"},
        {1234567.891, 123456789, "1234567.89"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sync::toCents(c.amount), c.cents) << c.text;
        EXPECT_EQ(sync::centsText(sync::toCents(c.amount)), QString::fromLatin1(c.text));
    }
}

TEST(CentsTest, QuantitiesAndRatesAreEqualWithinAMillionth) {
    EXPECT_TRUE(sync::sameMeasure(0.1 + 0.2, 0.3));
    EXPECT_TRUE(sync::sameMeasure(24, 24.0000004));
    EXPECT_FALSE(sync::sameMeasure(0.5, 0.501));
    EXPECT_FALSE(sync::sameMeasure(24, 24.000002));
}

}  // namespace
}  // namespace velka::test
