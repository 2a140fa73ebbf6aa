#pragma once
// The settings a fuzzer takes from the bytes after a landscape, which the file reader ignores.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// Reads the settings one field at a time while bytes last; 16-bit values are little-endian.
class SettingsReader {
public:
    explicit SettingsReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Has(std::size_t count) const { return bytes_.size() >= count; }
    std::uint8_t Byte() {
        const std::uint8_t value = bytes_[0];
        bytes_ = bytes_.subspan(1);
        return value;
    }
    std::uint16_t Word() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace fuzz
