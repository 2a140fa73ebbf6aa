#include "export/step_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "export/decimal.h"
#include "export/mesh.h"

namespace {

std::string Written(std::int32_t steps, int exponent) {
    char text[exporter::DecimalRoom];
    const exporter::StepDecimal decimal(std::ldexp(1.0, exponent));
    return std::string(text, decimal.Put(text, steps));
}

TEST(StepDecimal, WritesTheShortestDecimalOfTheFloat) {
    struct Case {
        std::int32_t steps;
        int exponent;
        const char* text;
    };
    constexpr Case cases[] = {
        {0, -8, "0"},                     // zero, as to_chars writes it
        {5, 0, "5"},                      // whole steps of 1
        {3, 2, "12"},                     // steps of 4
        {-3, -1, "-1.5"},                 // exact, negative
        {1, -1, "0.5"},                   // a power of two, narrower below
        {1, -8, "0.00390625"},            // every digit needed
        {16777215, -24, "0.99999994"},    // the float below 1
        {1, -24, "0.000000059604645"},    // 2^-24, shorter than its 24 decimals
        {-16777215, -24, "-0.99999994"},  // the same, negative
        {8388608 + 1, -8, "32768.004"},   // rounded to the nearest of the shortest
        {15204352, -29, "0.028320312"},   // 0.0283203125: halfway, to the even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps of 2^" << c.exponent);
        EXPECT_EQ(Written(c.steps, c.exponent), c.text);
    }
}

// The standard library's shortest decimal of each float, for steps across the whole range a
// float holds exactly and around the powers of two, at steps from those of millimetres of a
// small print to whole units.
TEST(StepDecimal, AgreesWithToCharsOverTheRange) {
    std::vector<std::int32_t> steps;
    for (std::int32_t v = -(1 << 24) + 1; v < (1 << 24); v += 4099) steps.push_back(v);
    for (int bit = 0; bit < 24; ++bit) {
        for (std::int32_t d = -3; d <= 3; ++d) {
            const std::int32_t v = (1 << bit) + d;
            if (v < (1 << 24)) {
                steps.push_back(v);
                steps.push_back(-v);
            }
        }
    }
    for (const int exponent : {-30, -26, -20, -13, -8, -7, -3, 0, 1}) {
        SCOPED_TRACE(testing::Message() << "steps of 2^" << exponent);
        const float step = static_cast<float>(std::ldexp(1.0, exponent));
        std::size_t differ = 0;
        for (const std::int32_t v : steps) {
            if (Written(v, exponent) != exporter::Decimal(exporter::CoordinateOf(v, step))) {
                ++differ;
            }
        }
        EXPECT_EQ(differ, 0u);
    }
}

}  // namespace
