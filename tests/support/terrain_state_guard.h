#pragma once
// The guard for tests that generate or load a landscape, and the check that a call left the
// landscape alone.

#include "terrain/generate.h"
#include "terrain/settings.h"
#include "terrain/state.h"
#include "tests/support/module_state_checks.h"

namespace test_support {

using TerrainStateGuard = terrain::TerrainStateGuard;

// The landscape itself: every terrain variable but the amplitudes and the sea level. A load that
// succeeds promises this much: it sets the amplitudes for the file's depth afresh and may leave
// deeper levels' amplitudes from an earlier landscape.
inline void ExpectSameLandscape(const terrain::TerrainState& before) {
    ExpectUnchanged(before, {&terrain::Amplitude, &terrain::SeaLevel});
}

}  // namespace test_support
