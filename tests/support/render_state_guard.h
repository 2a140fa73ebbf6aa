#pragma once
// The guard for tests that draw, so that no mode, size, colour set or flag stays behind for the
// next, and the check that a call left the render module's state alone.

#include <gtest/gtest.h>

#include "render/state.h"

namespace test_support {

using RenderStateGuard = render::RenderStateGuard;

// Field by field, so that a failure names what changed.
inline void ExpectSameRender(const render::RenderState& before) {
    const render::RenderState now = render::RenderState::Current();
    EXPECT_EQ(now.DrawMode, before.DrawMode);
    EXPECT_EQ(now.OutputWidth, before.OutputWidth);
    EXPECT_EQ(now.OutputHeight, before.OutputHeight);
    EXPECT_EQ(now.LandColors, before.LandColors);
    EXPECT_EQ(now.WaterColors, before.WaterColors);
    EXPECT_EQ(now.WallColors, before.WallColors);
    EXPECT_EQ(now.Drawing, before.Drawing);
    EXPECT_EQ(now.AbortRequested, before.AbortRequested);
}

}  // namespace test_support
