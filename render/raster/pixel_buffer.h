#pragma once
// A 32-bit pixel buffer that belongs to the caller: rows of width pixels, stride pixels apart.

#include <cstddef>
#include <cstdint>

namespace render::raster {

// The stride is at least the width.
struct PixelBuffer {
    std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::ptrdiff_t stride;
};

}  // namespace render::raster
