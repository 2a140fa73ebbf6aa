// The gray is 235 - r, where r is the angle between D1 and D2 in steps of half a degree:
// r = Round(|ArcTan(sqrt(1 - c^2) / c)| / (pi/2) x 180) for the cosine c = D1.D2 / (|D1| |D2|),
// with c and the arctangent stored as doubles and everything between them evaluated in extended
// precision. Three steps can fail: 0/0 for a zero-length vector, the root of a square sum that
// wrapped negative, and the division by a zero cosine. Each failing condition is tested before
// the operation that would fail and gives a fixed result instead: a failed cosine gives
// palette-relative white, a failed arctangent a right angle.
//
// r falls by one at each of 180 values of |c| and nowhere else, so it is found by comparing |c|
// with those values instead of taking an arctangent. StepBounds holds them, each the least double
// at which that evaluation gives one step fewer; the shading test finds them again by bisection
// and shows that the comparisons give the evaluation's r for every double. The cosine is first
// estimated in doubles, and only where a bound lies as close to the estimate as the two ways of
// computing it may differ is it computed in extended precision, as stored.

#include "render/shading.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "terrain/wrap16.h"

namespace render {
namespace {

using terrain::TVertex;

constexpr std::int32_t RightAngleSteps = 180;
constexpr std::int32_t BrightestGray = 235;
constexpr std::uint32_t FailureGray = 255;

// Entry i (1 to 180) is the least |c| whose angle has fewer than 181 - i steps; the first and the
// last entry lie below and above every cosine, so every |c| up to 1 lies between two entries.
// clang-format off
constexpr std::array<double, RightAngleSteps + 2> StepBounds{
    -1.0,
    0x1.1df42eae2967p-8, 0x1.aceb7c72ca0b7p-7, 0x1.656a4272862d6p-6, 0x1.f457cee04c3a2p-6,
    0x1.419dcd176e0fp-5, 0x1.89096d9d84c57p-5, 0x1.d06d64901efb1p-5, 0x1.0be426d197a93p-4,
    0x1.2f8c625bec3e1p-4, 0x1.532eb2f1af4dcp-4, 0x1.76ca66bb0bc85p-4, 0x1.9a5ecc012d0ecp-4,
    0x1.bdeb3131b5ea5p-4, 0x1.e16ee4e236bf5p-4, 0x1.02749ae9d184p-3, 0x1.142cb97ae2f3dp-3,
    0x1.25df75b55af18p-3, 0x1.378c774523c78p-3, 0x1.493365f2bfa03p-3, 0x1.5ad3e9a500caep-3,
    0x1.6c6daa62c1693p-3, 0x1.7e0050549a814p-3, 0x1.8f8b83c69a609p-3, 0x1.a10eed29fa557p-3,
    0x1.b28a3516d3a75p-3, 0x1.c3fd044dd3d48p-3, 0x1.d56703b9effe4p-3, 0x1.e6c7dc7217885p-3,
    0x1.f81f37bae5d8dp-3, 0x1.04b65f84299a1p-2, 0x1.0d580dffb2582p-2, 0x1.15f47c3bed97p-2,
    0x1.1e8b7f3ef0ad6p-2, 0x1.271cec29dc531p-2, 0x1.2fa89839b2987p-2, 0x1.382e58c82c4f4p-2,
    0x1.40ae034c8de75p-2, 0x1.49276d5c7bb49p-2, 0x1.519a6caccda0cp-2, 0x1.5a06d712623f3p-2,
    0x1.626c8282f1408p-2, 0x1.6acb4515dd44fp-2, 0x1.7322f50505031p-2, 0x1.7b7368ad93c63p-2,
    0x1.83bc7690d138bp-2, 0x1.8bfdf554f07ep-2, 0x1.9437bbc5de90bp-2, 0x1.9c69a0d60fe76p-2,
    0x1.a4937b9f4d579p-2, 0x1.acb523638033bp-2, 0x1.b4ce6f8d7da39p-2, 0x1.bcdf37b1d12dp-2,
    0x1.c4e7538f866fdp-2, 0x1.cce69b10f20a6p-2, 0x1.d4dce64c79a94p-2, 0x1.dcca0d855b38p-2,
    0x1.e4ade92c7334fp-2, 0x1.ec8851e1021fp-2, 0x1.f459207170fcdp-2, 0x1.fc202ddc14f99p-2,
    0x1.01eea9a7f9082p-1, 0x1.05c83516be637p-1, 0x1.099ca603ad77dp-1, 0x1.0d6be95191b9ep-1,
    0x1.1135ebfd0e8d8p-1, 0x1.14fa9b1cfe2b1p-1, 0x1.18b9e3e2d0004p-1, 0x1.1c73b39ae68c9p-1,
    0x1.2027f7acf4b7cp-1, 0x1.23d69d9c5a9f8p-1, 0x1.277f930881dbp-1, 0x1.2b22c5ad3932ep-1,
    0x1.2ec023630fcb2p-1, 0x1.32579a1fafbdbp-1, 0x1.35e917f638239p-1, 0x1.39748b17968b9p-1,
    0x1.3cf9e1d2dfdb3p-1, 0x1.40790a95a899fp-1, 0x1.43f1f3ec5ca46p-1, 0x1.47648c8296447p-1,
    0x1.4ad0c32374af5p-1, 0x1.4e3686b9f1e4dp-1, 0x1.5195c65137f0dp-1, 0x1.54ee7114f58b5p-1,
    0x1.58407651b216bp-1, 0x1.5b8bc57520f97p-1, 0x1.5ed04e0e74533p-1, 0x1.620dffceaf09bp-1,
    0x1.6544ca88f62dcp-1, 0x1.68749e32e1b54p-1, 0x1.6b9d6ae4cc898p-1, 0x1.6ebf20da23e87p-1,
    0x1.71d9b071b615dp-1, 0x1.74ed0a2e005d1p-1, 0x1.77f91eb57c602p-1, 0x1.7afdded2ecb2fp-1,
    0x1.7dfb3b75a8c21p-1, 0x1.80f125b1e8029p-1, 0x1.83df8ec10c69bp-1, 0x1.86c66801ec2b9p-1,
    0x1.89a5a2f91abe4p-1, 0x1.8c7d315131211p-1, 0x1.8f4d04db1565dp-1, 0x1.92150f8e417b1p-1,
    0x1.94d543890935bp-1, 0x1.978d9310df989p-1, 0x1.9a3df0929b594p-1, 0x1.9ce64ea2ba9fcp-1,
    0x1.9f869ffda6006p-1, 0x1.a21ed787f2afp-1, 0x1.a4aee84ea3e8bp-1, 0x1.a736c5876b94dp-1,
    0x1.a9b66290ea1a3p-1, 0x1.ac2db2f2ed685p-1, 0x1.ae9caa5eaf33p-1, 0x1.b1033caf125f7p-1,
    0x1.b3615de8dfa13p-1, 0x1.b5b7023b01461p-1, 0x1.b8041dfebe2fcp-1, 0x1.ba48a5b7f3fa2p-1,
    0x1.bc848e15504cfp-1, 0x1.beb7cbf08957ep-1, 0x1.c0e2544e95778p-1, 0x1.c3041c5fe203p-1,
    0x1.c51d198089406p-1, 0x1.c72d4138877f5p-1, 0x1.c934893bef58p-1, 0x1.cb32e76b1d0f5p-1,
    0x1.cd2851d2e91cap-1, 0x1.cf14beacd9d27p-1, 0x1.d0f8245f5428p-1, 0x1.d2d2797dcba24p-1,
    0x1.d4a3b4c8f15dp-1, 0x1.d66bcd2ee2313p-1, 0x1.d82ab9cb53f99p-1, 0x1.d9e071e7c1f2ap-1,
    0x1.db8cecfb98376p-1, 0x1.dd3022ac5e57bp-1, 0x1.deca0acde1092p-1, 0x1.e05a9d625af0fp-1,
    0x1.e1e1d29a9c85ep-1, 0x1.e35fa2d6330ap-1, 0x1.e4d406a38e9abp-1, 0x1.e63ef6c027576p-1,
    0x1.e7a06c18a19ccp-1, 0x1.e8f85fc8f1553p-1, 0x1.ea46cb1c7c5cbp-1, 0x1.eb8ba78e3bf7fp-1,
    0x1.ecc6eec8dd5eap-1, 0x1.edf89aa6e1569p-1, 0x1.ef20a532bae14p-1, 0x1.f03f08a6ecf94p-1,
    0x1.f153bf6e27605p-1, 0x1.f25ec423627cbp-1, 0x1.f3601191fa45ap-1, 0x1.f457a2b5c83e5p-1,
    0x1.f54572bb3c7efp-1, 0x1.f6297cff75cb1p-1, 0x1.f703bd1058b53p-1, 0x1.f7d42eaca5cedp-1,
    0x1.f89acdc40ee4bp-1, 0x1.f95796774b46cp-1, 0x1.fa0a85182b1b8p-1, 0x1.fab39629a9be3p-1,
    0x1.fb52c65fff27fp-1, 0x1.fbe812a0b0629p-1, 0x1.fc7378029f06p-1, 0x1.fcf4f3ce17bedp-1,
    0x1.fd6c837cdfde9p-1, 0x1.fdda24ba41f4dp-1, 0x1.fe3dd56319713p-1, 0x1.fe979385dd4e4p-1,
    0x1.fee75d62a9c47p-1, 0x1.ff2d316b49057p-1, 0x1.ff690e433affbp-1, 0x1.ff9af2bfbc298p-1,
    0x1.ffc2dde7cb545p-1, 0x1.ffe0cef42e875p-1, 0x1.fff4c54f76e1dp-1, 0x1.fffec0960384ep-1,
    2.0};
// clang-format on

// The cosine's range 0 to 1 in equal cells, each with the index of the last entry at or below
// its start, so that a search starts at most a few entries short of its end.
constexpr std::size_t Cells = 1024;
constexpr auto CellStarts = [] {
    std::array<std::uint8_t, Cells + 1> starts{};
    std::size_t i = 0;
    for (std::size_t cell = 0; cell <= Cells; ++cell) {
        while (StepBounds[i + 1] <= static_cast<double>(cell) / Cells) ++i;
        starts[cell] = static_cast<std::uint8_t>(i);
    }
    return starts;
}();

// The index of the last entry at or below magnitude, which lies in 0..1.
std::size_t BoundBelow(double magnitude) {
    std::size_t i = CellStarts[static_cast<std::size_t>(magnitude * Cells)];
    while (StepBounds[i + 1] <= magnitude) ++i;
    return i;
}

std::int16_t Third(std::int16_t a, std::int16_t b, std::int16_t c) {
    return terrain::Wrap16((std::int32_t{a} + b + c) / 3);
}

// dot / (sqrt(square1) sqrt(square2)) in extended precision, stored as a double; both square sums
// are positive.
double Cosine(std::int32_t dot, std::int32_t square1, std::int32_t square2) {
    const long double lengths =
        std::sqrt(static_cast<long double>(square1)) * std::sqrt(static_cast<long double>(square2));
    return static_cast<double>(dot / lengths);
}

// The steps of the cosine of dot and the positive square sums. The estimate's three roundings
// and the stored cosine's five put the two less than 4e-16 |c| apart; the slack of 2^-50 |c|
// leaves room for its own rounding too.
std::int32_t Steps(std::int32_t dot, std::int32_t square1, std::int32_t square2) {
    const double estimate =
        std::fabs(dot / std::sqrt(static_cast<double>(square1) * static_cast<double>(square2)));
    const double slack = estimate * 0x1p-50;
    if (estimate + slack < 1) {
        const std::size_t i = BoundBelow(estimate);
        if (StepBounds[i] <= estimate - slack && estimate + slack < StepBounds[i + 1]) {
            return RightAngleSteps - static_cast<std::int32_t>(i);
        }
    }
    return AngleSteps(Cosine(dot, square1, square2));
}

constexpr TColor Gray(std::uint32_t g) { return PaletteRelative | g << 16 | g << 8 | g; }

}  // namespace

TVertex Centroid(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    return terrain::MakeVertex(Third(v1.X, v2.X, v3.X), Third(v1.Y, v2.Y, v3.Y),
                               Third(v1.Z, v2.Z, v3.Z));
}

TVertex VectorDiff(const TVertex& a, const TVertex& b) {
    return terrain::MakeVertex(terrain::Diff16(a.X, b.X), terrain::Diff16(a.Y, b.Y),
                               terrain::Diff16(a.Z, b.Z));
}

std::int32_t DotProduct(const TVertex& a, const TVertex& b) {
    // Each product is exact in 32 bits; only their sum can leave that range.
    return terrain::Wrap32(std::int64_t{a.X} * b.X + std::int64_t{a.Y} * b.Y +
                           std::int64_t{a.Z} * b.Z);
}

std::int32_t AngleSteps(double c) {
    const double magnitude = std::fabs(c);
    // Beyond 1 the root of 1 - c^2 fails; 0 lies below every bound and fails the division. Both
    // give a right angle.
    if (!(magnitude <= 1)) return RightAngleSteps;
    return RightAngleSteps - static_cast<std::int32_t>(BoundBelow(magnitude));
}

TColor ShadeColor(const TVertex& v1, const TVertex& v2, const TVertex& v3) {
    const TVertex g = Centroid(v1, v2, v3);
    const TVertex inFacet = VectorDiff(v1, g);
    const TVertex fromLight = VectorDiff(g, LightVector);
    const std::int32_t square1 = DotProduct(inFacet, inFacet);
    const std::int32_t square2 = DotProduct(fromLight, fromLight);
    // A zero length gives 0/0, and a square sum that wrapped negative has no root.
    if (square1 <= 0 || square2 <= 0) return Gray(FailureGray);
    const std::int32_t steps = Steps(DotProduct(inFacet, fromLight), square1, square2);
    return Gray(static_cast<std::uint32_t>(BrightestGray - steps));
}

}  // namespace render
