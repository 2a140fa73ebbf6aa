/*
 * Checks that switching between printer and screen colours replaces both the pen and the brush of
 * the land, water and wall pairs.
 */
#include "render/colors.h"

#include <gtest/gtest.h>

#include "tests/support/render_state_guard.h"

namespace {

TEST(ColorSets, SelectWholePairs) {
    test_support::RenderStateGuard guard;
    // Printer colours come first: all six screen values differ from them, so one left unswitched
    // fails below.
    render::UsePrinterColors();
    for (const render::TColorPair* pair :
         {&render::LandColors, &render::WaterColors, &render::WallColors}) {
        EXPECT_EQ(pair->Pen, 0x00000000u);
        EXPECT_EQ(pair->Brush, 0x00FFFFFFu);
    }
    render::UseScreenColors();
    EXPECT_EQ(render::LandColors.Pen, 0x0000FF00u);
    EXPECT_EQ(render::LandColors.Brush, 0x00008000u);
    EXPECT_EQ(render::WaterColors.Pen, 0x00FF0000u);
    EXPECT_EQ(render::WaterColors.Brush, 0x00800000u);
    EXPECT_EQ(render::WallColors.Pen, 0x00808080u);
    EXPECT_EQ(render::WallColors.Brush, 0x00C0C0C0u);
}

}  // namespace
