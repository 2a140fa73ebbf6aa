#pragma once
// The two small records of the landscape: a vertex and its address in the triangular lattice.

#include <cstdint>
#include <type_traits>

namespace terrain {

// One vertex in world units: X and Y on the ground, Z the height. Also used as an integer vector.
struct TVertex {
    std::int16_t X;
    std::int16_t Y;
    std::int16_t Z;
    friend constexpr bool operator==(const TVertex&, const TVertex&) = default;
};

// A lattice address: I is the share of CornerC, J of CornerA, K of CornerB; valid addresses sum
// to GridSize.
struct TVertexAddr {
    std::uint8_t I;
    std::uint8_t J;
    std::uint8_t K;
    friend constexpr bool operator==(const TVertexAddr&, const TVertexAddr&) = default;
};

// The landscape file is the grid's records as six little-endian bytes each.
static_assert(sizeof(TVertex) == 6 && std::is_trivially_copyable_v<TVertex>);
static_assert(sizeof(TVertexAddr) == 3);

constexpr TVertex MakeVertex(std::int16_t x, std::int16_t y, std::int16_t z) { return {x, y, z}; }

// Each field takes the low 8 bits of its argument.
constexpr TVertexAddr MakeAddr(std::int32_t i, std::int32_t j, std::int32_t k) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j),
            static_cast<std::uint8_t>(k)};
}

// Exchanges the two records whole.
constexpr void SwapVertices(TVertex& a, TVertex& b) {
    const TVertex t = a;
    a = b;
    b = t;
}

// Exchanges the heights only; both keep their ground positions.
constexpr void SwapZ(TVertex& a, TVertex& b) {
    const std::int16_t t = a.Z;
    a.Z = b.Z;
    b.Z = t;
}

}  // namespace terrain
