#include "terrain/rounding.h"

#include <gtest/gtest.h>

namespace {

TEST(Rounding, EachRuleSettlesHalvesItsOwnWay) {
    struct Case {
        double v;
        std::int32_t even;
        std::int64_t away;
    };
    constexpr Case cases[] = {
        {0.5, 0, 1},                   // the first half: even goes down, away goes up
        {1.5, 2, 2},                   // both up
        {2.5, 2, 3},                   // even stays at 2
        {-0.5, 0, -1},                 // away from zero below it too
        {-2.5, -2, -3},                // the mirror of 2.5
        {2.4999999999999996, 2, 2},    // just under a half
        {0.49999999999999994, 0, 0},   // below 0.5, though its sum with 0.5 rounds to 1
        {-7.000000000000001, -7, -7},  // no half at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v);
        EXPECT_EQ(terrain::RoundEven(c.v), c.even);
        EXPECT_EQ(terrain::RoundHalfAway(c.v), c.away);
    }
}

}  // namespace
