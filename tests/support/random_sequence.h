#pragma once
// Where the landscape's random sequence stands, seen from outside it: by the draws that come next.
// Tests check with it that a call drew nothing or drew as a replay of it did, and benchmarks
// count the draws of a generation.

#include <cstdint>
#include <optional>

#include "terrain/random.h"

namespace test_support {

// Random of this takes the whole 32 bits of one generator output and rejects only an output of 0.
inline constexpr std::uint32_t WholeOutput = 0xFFFFFFFF;

// The next two outputs of the sequence, which reading moves on. Two sequences that give the same
// mark stand at the same place, but for odds of 2^-64.
inline std::uint64_t ReadMark() {
    const std::uint64_t first = terrain::Random(WholeOutput);
    return first << 32 | terrain::Random(WholeOutput);
}

// How many draws make takes from the sequence right after SeedRandom(seed), found by seeding
// again and looking for the mark that make left; nothing past limit draws. Counts outputs of the
// generator: a draw of Random(n) takes one, and a second only when it rejects one, whose odds
// are n in 2^32 (below one in a million for the amplitudes of generation).
template <typename Make>
std::optional<std::uint64_t> DrawsAfterSeed(std::uint32_t seed, Make make,
                                            std::uint64_t limit = std::uint64_t{1} << 24) {
    terrain::SeedRandom(seed);
    make();
    const std::uint64_t mark = ReadMark();
    terrain::SeedRandom(seed);
    std::uint64_t window = ReadMark();
    for (std::uint64_t draws = 0; draws <= limit; ++draws) {
        if (window == mark) return draws;
        window = window << 32 | terrain::Random(WholeOutput);
    }
    return std::nullopt;
}

}  // namespace test_support
