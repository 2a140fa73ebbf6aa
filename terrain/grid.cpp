/*
 * Finds the depth by doubling up to GridSize: 64 gives 7.
 */
#include "terrain/grid.h"

namespace terrain {

std::uint8_t GridDepth() {
    std::uint8_t depth = 1;
    while ((1u << (depth - 1)) < GridSize) ++depth;
    return depth;
}

}  // namespace terrain
