#include "export/step_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "export/decimal.h"
#include "export/mesh.h"

namespace exporter {
namespace {

constexpr std::uint32_t FloatDigits = 24;  // bits of a float's significand

// Sums below stay under 2^63: a significand placed in 26 bits times at most 10^11.
constexpr int MostDecimals = 11;

constexpr std::array<std::uint64_t, MostDecimals + 1> PowersOfTen = [] {
    std::array<std::uint64_t, MostDecimals + 1> powers{};
    std::uint64_t p = 1;
    for (std::uint64_t& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The float x = X / 2^shift and the floats that read back as it, from X - below to X + above,
// counted in units of 2^-shift.
struct Interval {
    std::uint64_t x;
    std::uint64_t below;
    std::uint64_t above;
    int shift;
    bool bounds;  // whether its own bounds read back as it
};

// The multiples of 10^-decimals within the interval, as counts of 10^-decimals: none when
// least > most.
struct Candidates {
    std::uint64_t least;
    std::uint64_t most;
};

Candidates Within(const Interval& v, int decimals) {
    const std::uint64_t power = PowersOfTen[static_cast<std::size_t>(decimals)];
    const std::uint64_t low = (v.x - v.below) * power, high = (v.x + v.above) * power;
    const std::uint64_t mask = (std::uint64_t{1} << v.shift) - 1;
    Candidates c{(low + mask) >> v.shift, high >> v.shift};
    if (!v.bounds && c.least << v.shift == low) ++c.least;
    if (!v.bounds && c.most << v.shift == high) --c.most;
    return c;
}

char* PutWhole(char* at, bool negative, std::uint64_t whole) {
    if (negative) *at++ = '-';
    return std::to_chars(at, at + 24, whole).ptr;
}

}  // namespace

StepDecimal::StepDecimal(double step)
    : exponent_(std::ilogb(step)), step_(static_cast<float>(step)) {}

char* StepDecimal::Put(char* at, std::int32_t steps) const {
    const auto fallback = [&] { return PutDecimal(at, CoordinateOf(steps, step_)); };
    if (steps == 0) return fallback();
    const bool negative = steps < 0;
    std::uint64_t u = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{steps})
                               : static_cast<std::uint64_t>(steps);
    if (u >= std::uint64_t{1} << FloatDigits) return fallback();
    // x = u / 2^n, u odd unless x is whole.
    int n = -exponent_;
    if (n <= 0) {
        if (-n >= 40 || (u << -n) >= std::uint64_t{1} << FloatDigits) return fallback();
        return PutWhole(at, negative, u << -n);
    }
    const int strip = std::min(std::countr_zero(u), n);
    u >>= strip;
    n -= strip;
    if (n == 0) return PutWhole(at, negative, u);
    // x lies in [2^p, 2^(p + 1)) and its last place is 2^(p - 23): four units of 2^-shift.
    const auto width = static_cast<int>(std::bit_width(u));
    const int p = width - 1 - n;
    const int shift = 26 - width + n;
    if (shift > 62) return fallback();
    const Interval v{u << (26 - width), u == 1 ? 1u : 2u, 2, shift,
                     width < static_cast<int>(FloatDigits)};
    // 10^-decimals finer than the last place has a multiple in the interval, unless x is a power of
    // two, whose interval is narrower below; x itself, with n decimals, always is one.
    int decimals = std::min(n, ((23 - p) * 78913 >> 18) + 1);
    if (decimals > MostDecimals) return fallback();
    for (Candidates c = Within(v, decimals); c.least > c.most; c = Within(v, decimals)) {
        if (++decimals > MostDecimals) return fallback();
    }
    while (decimals > 0) {
        const Candidates coarser = Within(v, decimals - 1);
        if (coarser.least > coarser.most) break;
        --decimals;
    }
    const Candidates c = Within(v, decimals);
    // The multiple nearest x, halves to even, kept within the interval.
    const std::uint64_t exact = v.x * PowersOfTen[static_cast<std::size_t>(decimals)];
    const std::uint64_t rest = exact & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    std::uint64_t digits = exact >> shift;
    if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
    digits = std::clamp(digits, c.least, c.most);

    // The digits are written whole and the point put in before the last `decimals` of them,
    // with zeros in front when they are fewer.
    if (decimals == 0) return PutWhole(at, negative, digits);
    if (negative) *at++ = '-';
    char text[24];
    const auto count = static_cast<int>(std::to_chars(text, text + sizeof text, digits).ptr - text);
    const int whole = count - decimals;
    if (whole <= 0) {
        *at++ = '0';
        *at++ = '.';
        for (int k = whole; k < 0; ++k) *at++ = '0';
        std::memcpy(at, text, static_cast<std::size_t>(count));
        return at + count;
    }
    std::memcpy(at, text, static_cast<std::size_t>(whole));
    at += whole;
    *at++ = '.';
    std::memcpy(at, text + whole, static_cast<std::size_t>(decimals));
    return at + decimals;
}

}  // namespace exporter
