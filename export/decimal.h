#pragma once
// Real numbers as text for files that other programs read: the shortest decimal that reads back
// as the same double, never with an exponent, and a whole number without a point ("2687"),
// whatever the locale.

#include <charconv>
#include <string>

namespace exporter {

// Enough for the longest fixed form of any finite double.
inline constexpr std::size_t DecimalRoom = 400;

// Floats read back as the same float: the digits a 32-bit coordinate needs and no more. Writes
// into at least DecimalRoom chars at `at` and returns the end.
template <typename Real>
char* PutDecimal(char* at, Real v) {
    const auto [end, ec] = std::to_chars(at, at + DecimalRoom, v, std::chars_format::fixed);
    return ec == std::errc{} ? end : at;
}

template <typename Real>
std::string Decimal(Real v) {
    char text[DecimalRoom];
    return std::string(text, PutDecimal(text, v));
}

}  // namespace exporter
