#include "terrain/rounding.h"

#include <gtest/gtest.h>

namespace {

TEST(Rounding, HalvesGoAwayFromZero) {
    struct Case {
        double v;
        std::int32_t rounded;
    };
    constexpr Case cases[] = {
        {0.0, 0},                    // zero stays
        {0.5, 1},                    // a half goes up
        {-0.5, -1},                  // and down below zero
        {2.5, 3},                    // not to the even neighbour
        {-2.5, -3},                  // on either side
        {0.5 - 0x1p-54, 0},          // the double just under a half, which + 0.5 would carry to 1
        {-0.5 + 0x1p-54, 0},         // and below zero
        {65533.5, 65534},            // the top gray step
        {65533.5 - 0x1p-37, 65533},  // the double just under it
        {1.25, 1},                   // the nearer integer below
        {-7.75, -8},                 // and beyond a negative value
        {1073741823.5, 1073741824},  // far from the ends of the range, halves still exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.v);
        EXPECT_EQ(terrain::RoundHalfAway(c.v), c.rounded);
    }
}

}  // namespace
