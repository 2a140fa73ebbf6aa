#pragma once
// The guard for tests that generate or load a landscape, and the checks that a call left the
// terrain module's state alone.

#include <gtest/gtest.h>

#include <algorithm>

#include "terrain/state.h"

namespace test_support {

using TerrainStateGuard = terrain::TerrainStateGuard;

// The landscape itself, field by field so that a failure names what changed, and the grid by its
// first changed vertex. A load that succeeds promises this much: it sets the amplitudes for the
// file's depth afresh and may leave deeper levels' amplitudes from an earlier landscape.
inline void ExpectSameLandscape(const terrain::TerrainState& before) {
    const terrain::TerrainState now = terrain::TerrainState::Current();
    EXPECT_EQ(now.Plys, before.Plys);
    EXPECT_EQ(now.GridSize, before.GridSize);
    EXPECT_EQ(now.RowCount, before.RowCount);
    EXPECT_EQ(now.VertexCount, before.VertexCount);
    const auto [changed, ignored] = std::ranges::mismatch(now.VertexGrid, before.VertexGrid);
    EXPECT_EQ(changed, now.VertexGrid.end())
        << "first changed vertex " << (changed - now.VertexGrid.begin());
    EXPECT_EQ(now.CornerA, before.CornerA);
    EXPECT_EQ(now.CornerB, before.CornerB);
    EXPECT_EQ(now.CornerC, before.CornerC);
}

// Everything of the terrain module, for calls that must leave it alone.
inline void ExpectSameTerrain(const terrain::TerrainState& before) {
    ExpectSameLandscape(before);
    const terrain::TerrainState now = terrain::TerrainState::Current();
    EXPECT_EQ(now.Amplitude, before.Amplitude);
    EXPECT_EQ(now.SeaLevel, before.SeaLevel);
}

}  // namespace test_support
