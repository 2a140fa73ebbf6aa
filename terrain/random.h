#pragma once
// The uniform generator behind every random choice of generation. It is fixed (a 32-bit Mersenne
// twister, reduced to a range by Lemire's multiply-and-reject method) so that a seed names one
// landscape on every machine.

#include <cstdint>

namespace terrain {

// Restarts the sequence; the window seeds it once from the clock, the command line from --seed.
void SeedRandom(std::uint32_t seed);

// A uniform integer r with 0 <= r < n; n must be at least 1.
std::uint32_t Random(std::uint32_t n);

// A seed from the clock, for a landscape nobody asked to make again.
std::uint32_t ClockSeed();

}  // namespace terrain
