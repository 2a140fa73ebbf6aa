#pragma once
// Saves the terrain module's state on construction and puts it back on destruction, so a test
// that generates or loads a landscape leaves nothing behind for the next.

#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace test_support {

class TerrainStateGuard {
public:
    TerrainStateGuard()
        : plys_(terrain::Plys), gridSize_(terrain::GridSize), rowCount_(terrain::RowCount),
          vertexCount_(terrain::VertexCount), grid_(terrain::VertexGrid), cornerA_(terrain::CornerA),
          cornerB_(terrain::CornerB), cornerC_(terrain::CornerC), amplitude_(terrain::Amplitude),
          seaLevel_(terrain::SeaLevel) {}
    TerrainStateGuard(const TerrainStateGuard&) = delete;
    TerrainStateGuard& operator=(const TerrainStateGuard&) = delete;
    ~TerrainStateGuard() {
        terrain::Plys = plys_;
        terrain::GridSize = gridSize_;
        terrain::RowCount = rowCount_;
        terrain::VertexCount = vertexCount_;
        terrain::VertexGrid = grid_;
        terrain::CornerA = cornerA_;
        terrain::CornerB = cornerB_;
        terrain::CornerC = cornerC_;
        terrain::Amplitude = amplitude_;
        terrain::SeaLevel = seaLevel_;
    }

private:
    std::uint8_t plys_;
    std::uint16_t gridSize_, rowCount_, vertexCount_;
    std::array<terrain::TVertex, terrain::MaxVertices> grid_;
    terrain::TVertexAddr cornerA_, cornerB_, cornerC_;
    std::array<std::uint16_t, 9> amplitude_;
    std::uint16_t seaLevel_;
};

}  // namespace test_support
