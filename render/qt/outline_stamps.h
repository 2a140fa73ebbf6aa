#pragma once
// Outlines kept by shape. An aliased one-pixel outline sets the same pixels wherever a shape is
// moved by whole pixels, so the pixels of each shape are found once, as offsets from its first
// corner, and stamped at every later place the shape is drawn. A pass has a few thousand
// distinct shapes among its sixteen thousand; the store is sized for a pass and empties itself
// when full.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/raster/span_fill.h"

namespace render {

// A pixel of an outline, from the shape's first corner.
struct PixelOffset {
    std::int16_t dx;
    std::int16_t dy;
};

enum class OutlineKind : std::uint8_t { Polyline, Polygon };

// A kept outline: its pixels and the offsets they span, inclusive.
struct KeptOutline {
    std::span<const PixelOffset> pixels;
    PixelOffset least;
    PixelOffset most;
};

class OutlineStamps {
public:
    // The most corners a kept shape has; the landscape's shapes have at most five.
    static constexpr std::size_t MaxCorners = 6;

    // A shape up to moves by whole pixels: its kind and its corners from the first one.
    struct Key {
        std::uint8_t kind = 0;
        std::uint8_t count = 0;
        std::array<std::int16_t, 2 * (MaxCorners - 1)> deltas{};
        friend bool operator==(const Key&, const Key&) = default;
    };

    OutlineStamps();

    // Nothing for shapes that are not kept: more than MaxCorners corners, or corners more than
    // 16 bits apart.
    static std::optional<Key> KeyOf(OutlineKind kind, std::span<const ScreenPoint> points);
    // The outline of the shape, or nothing when it has not been kept.
    std::optional<KeptOutline> Find(const Key& key) const;
    // Keeps the pixels of the shape's outline and returns them as kept, valid until the next Keep.
    KeptOutline Keep(const Key& key, std::span<const PixelOffset> pixels);

private:
    struct Slot {
        Key key;
        std::uint32_t first = 0;  // into offsets_
        std::uint32_t size = 0;
        PixelOffset least{}, most{};
        bool used = false;
    };

    KeptOutline Outline(const Slot& slot) const;
    std::size_t Home(const Key& key) const;
    void Clear();

    std::vector<Slot> slots_;
    std::vector<PixelOffset> offsets_;
    std::size_t usedSlots_ = 0;
};

// Sets pixel at origin + each offset; every one of them must lie inside the buffer.
void Stamp(const raster::PixelBuffer& buffer, ScreenPoint origin,
           std::span<const PixelOffset> pixels, std::uint32_t pixel);

}  // namespace render
