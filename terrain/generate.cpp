// Midpoint displacement over one triangle. Every edge midpoint gets the average of its two end
// vertices, rounded toward the first, plus a random offset whose amplitude halves per level. The
// unset marker lets a midpoint shared by two triangles be computed once, by whichever triangle
// reaches it first; the order of visits therefore fixes the order of the random numbers, and one
// generator state with one SeaLevel always gives the same landscape.

#include "terrain/generate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "terrain/grid.h"
#include "terrain/random.h"
#include "terrain/rounding.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"

namespace terrain {
namespace {

constexpr std::uint16_t CornerSpread = 3000;
constexpr std::uint16_t BaseAmplitude = 3000;

// Heights are compared with the unsigned SeaLevel after both are widened to 32 bits.
bool Below(std::int16_t z, std::uint16_t level) { return std::int32_t{z} < std::int32_t{level}; }

std::int16_t CornerHeight() {
    return Wrap16(std::int32_t{RandomOffset(CornerSpread)} + std::int32_t{SeaLevel});
}

// a + (b - a) / 2 with the difference wrapped to 16 bits: rounds toward a.
std::int16_t HalfWayFrom(std::int16_t a, std::int16_t b) { return Wrap16(a + Diff16(b, a) / 2); }

void EdgeMidpoint(TVertexAddr& m, const TVertexAddr& a, const TVertexAddr& b, std::uint16_t amp) {
    m = MidAddr(a, b);
    if (GetVertex(m).X != UnsetCoord) return;
    const TVertex va = GetVertex(a);
    const TVertex vb = GetVertex(b);
    const std::int16_t x = HalfWayFrom(va.X, vb.X);
    const std::int16_t y = HalfWayFrom(va.Y, vb.Y);
    const std::int16_t offset = RandomOffset(amp);
    const std::int16_t z = Wrap16(std::int32_t{HalfWayFrom(va.Z, vb.Z)} + offset);
    PutVertex(m, MakeVertex(x, y, z));
}

}  // namespace

std::int16_t RandomOffset(std::uint16_t a) {
    const std::uint32_t r1 = Random(a);
    const std::uint32_t r2 = Random(a);
    return Wrap16(static_cast<std::int32_t>(r1 + r2) - a);
}

void NewTerrain() {
    GridSize = WrapU16(1u << (Plys - 1));
    RowCount = WrapU16(GridSize + 1u);
    VertexCount = Triangular(RowCount);
    for (int level = Plys; level >= 1; --level) {
        Amplitude[static_cast<std::size_t>(level)] = WrapU16(BaseAmplitude >> (Plys - level + 1));
    }
    VertexGrid.fill(UnsetVertex);
    CornerA = MakeAddr(0, GridSize, 0);
    CornerB = MakeAddr(0, 0, GridSize);
    CornerC = MakeAddr(GridSize, 0, 0);

    // The corners lie on a circle about the centre of the ground square, 120 degrees apart.
    constexpr long double Pi = std::numbers::pi_v<long double>;
    const std::int32_t half = WorldScale / 2;
    const double radius = WorldScale / 2.0;
    double angle = static_cast<double>(-10.0L * Pi / 21.0L);
    std::array<TVertex, 3> corners{};
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const std::int32_t x = half + RoundEven(std::cos(static_cast<long double>(angle)) * radius);
        const std::int32_t y = half + RoundEven(std::sin(static_cast<long double>(angle)) * radius);
        corners[c] = MakeVertex(Wrap16(x), Wrap16(y), CornerHeight());
        if (c < 2) angle = static_cast<double>(angle + 2.0L * Pi / 3.0L);
    }
    auto& [va, vb, vc] = corners;

    // A landscape wholly under water is lifted by raising corner B alone above the sea.
    if (Below(va.Z, SeaLevel) && Below(vb.Z, SeaLevel) && Below(vc.Z, SeaLevel)) {
        do {
            vb.Z = CornerHeight();
        } while (!(std::int32_t{vb.Z} > std::int32_t{SeaLevel}));
    }
    if (va.Z > vb.Z) SwapZ(va, vb);
    if (va.Z > vc.Z) SwapZ(va, vc);

    PutVertex(CornerA, va);
    PutVertex(CornerB, vb);
    PutVertex(CornerC, vc);
}

void ScaleAmplitudes(double roughness) {
    for (int level = 2; level <= Plys; ++level) {
        std::uint16_t& amplitude = Amplitude[static_cast<std::size_t>(level)];
        const std::int32_t scaled = RoundEven(static_cast<long double>(amplitude) * roughness);
        amplitude = WrapU16(static_cast<std::uint32_t>(std::max(scaled, std::int32_t{1})));
    }
}

void GenerateTerrain(double roughness) {
    NewTerrain();
    ScaleAmplitudes(roughness);
    Subdivide(CornerA, CornerB, CornerC, Plys);
}

void Subdivide(const TVertexAddr& p1, const TVertexAddr& p2, const TVertexAddr& p3,
               std::uint16_t level) {
    if (level < 2) return;
    const std::uint16_t amp = Amplitude[level];
    TVertexAddr m1{}, m2{}, m3{};
    EdgeMidpoint(m1, p1, p2, amp);
    EdgeMidpoint(m2, p2, p3, amp);
    EdgeMidpoint(m3, p3, p1, amp);
    --level;
    // Children of level 1 have nothing to displace; skipping their calls saves three in four.
    if (level < 2) return;
    Subdivide(m3, m2, p3, level);  // the corner triangle at p3
    Subdivide(m1, p2, m2, level);  // the corner triangle at p2
    Subdivide(m2, m3, m1, level);  // the middle triangle
    Subdivide(p1, m1, m3, level);  // the corner triangle at p1
}

}  // namespace terrain
