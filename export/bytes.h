#pragma once
// Fixed-width values appended to a byte buffer in a stated byte order, whatever the machine's: to
// a string, or into room the caller has made, where each returns the end of what it wrote.

#include <bit>
#include <cstdint>
#include <string>

namespace exporter {

inline char* PutU16LittleEndian(char* at, std::uint16_t v) {
    *at++ = static_cast<char>(v & 0xFFu);
    *at++ = static_cast<char>(v >> 8);
    return at;
}

inline char* PutU16BigEndian(char* at, std::uint16_t v) {
    *at++ = static_cast<char>(v >> 8);
    *at++ = static_cast<char>(v & 0xFFu);
    return at;
}

inline char* PutU32LittleEndian(char* at, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>((v >> shift) & 0xFFu);
    return at;
}

inline char* PutF32LittleEndian(char* at, float v) {
    return PutU32LittleEndian(at, std::bit_cast<std::uint32_t>(v));
}

// The highest byte goes first: 0x01020304 appends 01 02 03 04.
inline void PutU32BigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
    }
}

inline void PutU32LittleEndian(std::string& out, std::uint32_t v) {
    char bytes[4];
    out.append(bytes, PutU32LittleEndian(bytes, v));
}

// The float's bits are copied, not converted to an integer value: 1.0f is 0x3F800000 and appends
// 00 00 80 3F.
inline void PutF32LittleEndian(std::string& out, float v) {
    PutU32LittleEndian(out, std::bit_cast<std::uint32_t>(v));
}

}  // namespace exporter
