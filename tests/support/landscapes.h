#pragma once
// A generated landscape for tests: a seeded sequence and one generation, as the program makes it.

#include <cstdint>

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"

namespace test_support {

inline void GenerateSeeded(std::uint8_t plys, std::uint32_t seed) {
    terrain::SeedRandom(seed);
    terrain::Plys = plys;
    terrain::GenerateTerrain();
}

}  // namespace test_support
