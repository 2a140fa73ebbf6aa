// The square [x, x + s] x [y, y + s] lies inside the triangle when its four corners do, the
// triangle being convex. Each edge of a counter-clockwise triangle keeps the points with
// a X + b Y >= c on its left; over the corners the least of a X + b Y is a x + b y plus
// s (min(0, a) + min(0, b)), so the square is inside exactly when, for each edge,
//     a x + b y + d s >= c,   d = min(0, a) + min(0, b).
// Largest s under these three linear constraints is a linear programme in x, y and s whose
// feasible set is a cone with one apex: its constraints are independent, for otherwise the
// cone would hold a line, along which either s would grow without bound (yet a square inside a
// triangle is no wider than it) or x and y would move with every edge parallel to the line (a
// triangle of no area). s is therefore largest at the apex, where all three are equal, and
// Cramer's rule finds it with its determinants exact and one rounding, in the division: the
// corners are 16-bit, so each a, b is below 2^17, each d below 2^18, each c below 2^35 once the
// first corner is moved to the origin, and every product of three below 2^70, which 128-bit
// integers hold.

#include "export/inscribed_square.h"

#include <algorithm>
#include <cstdint>

namespace exporter {
namespace {

__extension__ using Int128 = __int128;

// One row of the constraints, a x + b y + d s >= c.
struct Constraint {
    std::int64_t a, b, d, c;
};

Int128 Det3(const Int128 (&m)[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The determinant of the constraints' matrix with column `column` (0 x, 1 y, 2 s) replaced by
// their right-hand sides; column 3 leaves the matrix as it is.
Int128 Cramer(const std::array<Constraint, 3>& rows, int column) {
    Int128 m[3][3];
    for (int k = 0; k < 3; ++k) {
        const Constraint& row = rows[static_cast<std::size_t>(k)];
        const std::int64_t entries[3] = {row.a, row.b, row.d};
        for (int j = 0; j < 3; ++j) m[k][j] = j == column ? row.c : entries[j];
    }
    return Det3(m);
}

}  // namespace

std::optional<GroundSquare> LargestSquareIn(const std::array<terrain::TVertex, 3>& corners) {
    // Points relative to the first corner, counter-clockwise.
    std::array<std::array<std::int64_t, 2>, 3> p{};
    for (std::size_t k = 0; k < 3; ++k) {
        p[k] = {std::int64_t{corners[k].X} - corners[0].X,
                std::int64_t{corners[k].Y} - corners[0].Y};
    }
    const std::int64_t area = p[1][0] * p[2][1] - p[1][1] * p[2][0];
    if (area == 0) return std::nullopt;
    if (area < 0) std::swap(p[1], p[2]);
    std::array<Constraint, 3> rows{};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::array<std::int64_t, 2>&from = p[k], &to = p[(k + 1) % 3];
        const std::int64_t a = -(to[1] - from[1]), b = to[0] - from[0];
        rows[k] = {a, b, std::min<std::int64_t>(0, a) + std::min<std::int64_t>(0, b),
                   a * from[0] + b * from[1]};
    }
    const auto det = static_cast<long double>(Cramer(rows, 3));
    const auto solved = [&](int column) {
        return static_cast<double>(static_cast<long double>(Cramer(rows, column)) / det);
    };
    return GroundSquare{corners[0].X + solved(0), corners[0].Y + solved(1), solved(2)};
}

}  // namespace exporter
