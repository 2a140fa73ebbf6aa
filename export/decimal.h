#pragma once
// Real numbers as text for files that other programs read: the shortest decimal that reads back
// as the same double, never with an exponent, and a whole number without a point ("2687"),
// whatever the locale.

#include <charconv>
#include <string>

namespace exporter {

// Floats read back as the same float: the digits a 32-bit coordinate needs and no more.
template <typename Real>
std::string Decimal(Real v) {
    // Enough for the longest fixed form of any finite double.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(text, end) : std::string();
}

}  // namespace exporter
