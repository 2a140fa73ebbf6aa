/*
 * Pins down the largest square with sides along the axes that fits in a triangle's ground,
 * reported as its least x, least y and side, and the empty result for corners that enclose no
 * area.
 */
#include "export/inscribed_square.h"

#include <gtest/gtest.h>

namespace {

using terrain::MakeVertex;

TEST(InscribedSquare, IsTheLargestSquareInsideTheTriangle) {
    struct Case {
        std::int16_t corners[3][2];
        double x, y, side;
        const char* why;
    };
    // In the last case the legs are 65535 units long, more than a 16-bit difference holds, and the
    // side is half of that, 32767.5, so it cannot be a whole number.
    constexpr Case cases[] = {
        {{{0, 0}, {10, 0}, {0, 10}},
         0,
         0,
         5,
         "the right angle holds it, to the hypotenuse's middle"},
        {{{0, 0}, {0, 10}, {10, 0}}, 0, 0, 5, "the same corners clockwise"},
        // On the base, its upper corners on both slopes: side = base * height / (base + height).
        {{{0, 0}, {6, 0}, {3, 3}}, 2, 0, 2, "apex up"},
        {{{0, 6}, {6, 6}, {3, 3}}, 2, 4, 2, "apex down"},
        // In the corner at (10, 0), its upper left corner on y = x / 10: s = (10 - s) / 10.
        {{{0, 0}, {10, 0}, {10, 1}}, 100.0 / 11, 0, 10.0 / 11, "a sliver"},
        {{{-32768, -32768}, {32767, -32768}, {-32768, 32767}},
         -32768,
         -32768,
         32767.5,
         "the widest ground a file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The three heights differ while the expected values ignore them: only x and y may affect
        // the square.
        const auto square =
            exporter::LargestSquareIn({MakeVertex(c.corners[0][0], c.corners[0][1], 7),
                                       MakeVertex(c.corners[1][0], c.corners[1][1], -7),
                                       MakeVertex(c.corners[2][0], c.corners[2][1], 0)});
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(square.has_value());
        EXPECT_DOUBLE_EQ(square->x, c.x);
        EXPECT_DOUBLE_EQ(square->y, c.y);
        EXPECT_DOUBLE_EQ(square->side, c.side);
    }
}

TEST(InscribedSquare, NoneFitsCornersOnOneLine) {
    // Distinct points on y = x, so their bounding box has area though the triangle has none.
    EXPECT_FALSE(exporter::LargestSquareIn(
                     {MakeVertex(0, 0, 0), MakeVertex(5, 5, 0), MakeVertex(-32768, -32768, 0)})
                     .has_value());
    // One ground point at three heights.
    EXPECT_FALSE(
        exporter::LargestSquareIn({MakeVertex(3, 4, 0), MakeVertex(3, 4, 1), MakeVertex(3, 4, 2)})
            .has_value());
}

}  // namespace
