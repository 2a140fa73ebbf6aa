/*
 * Splits each value with shifts and appends its bytes to the end of the buffer, so callers must
 * write fields in the order the format wants them.
 */
#pragma once
// Fixed-width values appended to a byte buffer in a stated byte order, whatever the machine's.

#include <bit>
#include <cstdint>
#include <string>

namespace exporter {

inline void PutU16BigEndian(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFFu));
}

// The highest byte goes first: 0x01020304 appends 01 02 03 04.
inline void PutU32BigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
    }
}

inline void PutU16LittleEndian(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFFu));
    out.push_back(static_cast<char>(v >> 8));
}

inline void PutU32LittleEndian(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
    }
}

// The float's bits are copied, not converted to an integer value: 1.0f is 0x3F800000 and appends
// 00 00 80 3F.
inline void PutF32LittleEndian(std::string& out, float v) {
    PutU32LittleEndian(out, std::bit_cast<std::uint32_t>(v));
}

}  // namespace exporter
