#include "terrain/random.h"

#include <chrono>
#include <random>

namespace terrain {
namespace {

std::mt19937 Generator;  // the one sequence of the program

}  // namespace

void SeedRandom(std::uint32_t seed) { Generator.seed(seed); }

std::uint32_t Random(std::uint32_t n) {
    // Lemire: the high half of x * n is uniform in 0..n-1 once the low half clears the bias zone.
    std::uint64_t m = std::uint64_t{Generator()} * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
        while (low < threshold) {
            m = std::uint64_t{Generator()} * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

std::uint32_t ClockSeed() {
    // The low 32 bits of the clock's count; they change fastest.
    return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace terrain
