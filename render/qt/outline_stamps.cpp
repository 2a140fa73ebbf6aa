/*
 * Stores outlines as pixel offsets from their first corner, keyed by kind, corner count and corner
 * deltas, so one shape at different positions shares an entry. KeyOf builds the key, Find looks it
 * up, Keep stores the pixels after a miss, and Stamp writes offsets at an origin. Slots refer to
 * ranges of one shared offset array, so both are emptied together when either is full.
 */
#include "render/qt/outline_stamps.h"

#include <algorithm>

namespace render {
namespace {

// Open addressing in a table at most half full, so that a probe sequence stays short.
constexpr std::size_t SlotBits = 14;
constexpr std::size_t SlotCount = std::size_t{1} << SlotBits;
constexpr std::size_t MaxUsedSlots = SlotCount / 2;
constexpr std::size_t OffsetCapacity = std::size_t{1} << 20;

}  // namespace

// Keep never grows the array past this reserve, so spans already handed out stay in place until a
// Clear.
OutlineStamps::OutlineStamps() : slots_(SlotCount) { offsets_.reserve(OffsetCapacity); }

std::optional<OutlineStamps::Key> OutlineStamps::KeyOf(OutlineKind kind,
                                                       std::span<const ScreenPoint> points) {
    if (points.empty() || points.size() > MaxCorners) return std::nullopt;
    Key key;
    key.kind = static_cast<std::uint8_t>(kind);
    key.count = static_cast<std::uint8_t>(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Corners more than 16 bits apart are not kept; such shapes are never small anyway.
        const std::int32_t dx = points[i].X - points[0].X, dy = points[i].Y - points[0].Y;
        // Corners at X -20000 and 20000 differ by 40000, which narrows to -25536, so no key is
        // made.
        if (dx != static_cast<std::int16_t>(dx) || dy != static_cast<std::int16_t>(dy)) {
            return std::nullopt;
        }
        key.deltas[2 * (i - 1)] = static_cast<std::int16_t>(dx);
        key.deltas[2 * (i - 1) + 1] = static_cast<std::int16_t>(dy);
    }
    return key;
}

std::size_t OutlineStamps::Home(const Key& key) const {
    std::uint64_t h = std::uint64_t{key.kind} << 8 | key.count;
    // Every delta is hashed, even those past count, so equal shapes need equal values there too.
    for (const std::int16_t d : key.deltas) {
        h = (h ^ static_cast<std::uint16_t>(d)) * 0x100000001B3u;
    }
    // Products carry only upward, so high bits are folded down before the mask keeps the low 14.
    return static_cast<std::size_t>(h ^ (h >> 29)) & (SlotCount - 1);
}

KeptOutline OutlineStamps::Outline(const Slot& slot) const {
    return {std::span<const PixelOffset>(offsets_).subspan(slot.first, slot.size), slot.least,
            slot.most};
}

std::optional<KeptOutline> OutlineStamps::Find(const Key& key) const {
    // The probe ends because Keep leaves at least half the slots unused.
    for (std::size_t slot = Home(key);; slot = (slot + 1) & (SlotCount - 1)) {
        const Slot& s = slots_[slot];
        if (!s.used) return std::nullopt;
        if (s.key == key) return Outline(s);
    }
}

KeptOutline OutlineStamps::Keep(const Key& key, std::span<const PixelOffset> pixels) {
    // Starting from zero keeps the origin inside the bounds: offsets (3, 1) and (5, 2) give least
    // (0, 0), most (5, 2).
    PixelOffset least{0, 0}, most{0, 0};
    for (const PixelOffset& p : pixels) {
        least = {std::min(least.dx, p.dx), std::min(least.dy, p.dy)};
        most = {std::max(most.dx, p.dx), std::max(most.dy, p.dy)};
    }
    // Too large to store: the result views the caller's own pixels and lives only as long as they
    // do.
    if (pixels.size() > OffsetCapacity) return {pixels, least, most};
    // Clearing comes before the slot search and invalidates outlines returned earlier.
    if (usedSlots_ == MaxUsedSlots || offsets_.size() + pixels.size() > OffsetCapacity) Clear();
    std::size_t slot = Home(key);
    while (slots_[slot].used) slot = (slot + 1) & (SlotCount - 1);
    slots_[slot] = {key,
                    static_cast<std::uint32_t>(offsets_.size()),
                    static_cast<std::uint32_t>(pixels.size()),
                    least,
                    most,
                    true};
    offsets_.insert(offsets_.end(), pixels.begin(), pixels.end());
    ++usedSlots_;
    return Outline(slots_[slot]);
}

void OutlineStamps::Clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    offsets_.clear();
    usedSlots_ = 0;
}

void Stamp(const raster::PixelBuffer& buffer, ScreenPoint origin,
           std::span<const PixelOffset> pixels, std::uint32_t pixel) {
    // Nothing is clipped here, so the origin plus each offset must lie inside the buffer.
    std::uint32_t* const at = buffer.pixels + buffer.stride * origin.Y + origin.X;
    for (const PixelOffset& p : pixels) at[buffer.stride * p.dy + p.dx] = pixel;
}

}  // namespace render
