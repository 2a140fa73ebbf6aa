// Feeds arbitrary bytes to the landscape file reader, as a file from anywhere would reach it, and
// exports whatever loads: the solid in every mesh format and the heightmap in every gray format
// with its sidecar, into memory. Nothing may read or write outside its memory, overflow or divide
// by zero on the way, and each must finish in a time bounded by the landscape's size, however
// its facets overlap; the sanitizers of this build turn each fault into a crash, libFuzzer a slow
// input into a timeout.
//
// The bytes after the landscape, which the reader ignores, choose the export: the sea level as a
// 16-bit little-endian value, the depth the mesh follows, the refinement (0 to 2 levels, which
// keeps an 8-ply input quick), the base depth (16-bit), the height scale, the longer side in
// millimetres (16-bit, 0 for world units), the heightmap's ground cells (0 for the lattice, else 2
// to 33), whether the plan counts the part vertices (odd) or a walk does (even), and a byte whose
// lowest bit chooses the ground's square tile over its triangle and whose next bits the fill of the
// cells outside it. Each is taken into the range the command line accepts; what is missing keeps
// the command line's default. A ground heightmap is written as a GeoTIFF too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "export/geotiff.h"
#include "export/ground_area.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/png.h"
#include "export/refine.h"
#include "export/solid.h"
#include "export/stl.h"
#include "fuzz/settings_reader.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"

namespace {

struct ExportSettings {
    std::uint16_t seaLevel = 100;
    std::uint8_t plys;
    std::uint8_t refine = 0;
    exporter::SolidShape shape;
    std::uint16_t heightmapCells = 0;
    exporter::Counting counting = exporter::Counting::PartVertices;
    exporter::GroundArea area = exporter::GroundArea::Triangle;
    std::optional<exporter::OutsideFill> fill;
};

ExportSettings SettingsAfter(std::span<const std::uint8_t> rest, std::uint8_t depth) {
    ExportSettings s{.plys = depth};
    fuzz::SettingsReader reader(rest);
    if (reader.Has(2)) s.seaLevel = static_cast<std::uint16_t>(reader.Word() % 5001);
    if (reader.Has(1)) s.plys = static_cast<std::uint8_t>(reader.Byte() % terrain::MaxPlys + 1);
    if (reader.Has(1)) s.refine = static_cast<std::uint8_t>(reader.Byte() % 3);
    if (reader.Has(2)) s.shape.baseDepth = reader.Word() % 30000 + 1;
    if (reader.Has(1)) s.shape.zScale = (reader.Byte() % 200 + 1) / 10.0;
    if (reader.Has(2)) {
        const std::uint16_t mm = reader.Word() % 10001;
        if (mm > 0) s.shape.longerSideMm = mm;
    }
    if (reader.Has(1)) {
        const std::uint8_t cells = reader.Byte() % 33;
        s.heightmapCells = cells < 2 ? 0 : cells;
    }
    if (reader.Has(1) && reader.Byte() % 2 == 0) s.counting = exporter::Counting::Triangles;
    if (reader.Has(1)) {
        const std::uint8_t ground = reader.Byte();
        if (ground & 1u) s.area = exporter::GroundArea::Square;
        if (const unsigned fill = ground >> 1 & 3u; fill > 0) {
            s.fill = static_cast<exporter::OutsideFill>(fill - 1);
        }
    }
    return s;
}

// A writer that takes every byte and keeps none.
bool Discard(std::string_view) { return true; }

void ExportMeshes(const exporter::Solid& solid) {
    exporter::WriteStl(solid, "fuzz", {Discard});
    exporter::WriteObj(solid, "fuzz.mtl", "fuzz", {Discard});
    exporter::WritePly(solid, "fuzz", {Discard});
}

void ExportHeightmap(const exporter::RefinedLattice& lattice, const ExportSettings& s) {
    std::optional<exporter::Heightmap> map;
    if (s.heightmapCells == 0) {
        map = exporter::LatticeHeightmap(lattice);
    } else if (s.area == exporter::GroundArea::Square) {
        map = exporter::SquareHeightmap(lattice, s.heightmapCells);
    } else {
        map = exporter::GroundHeightmap(lattice, s.heightmapCells);
    }
    if (!map) return;
    if (s.fill) exporter::FillOutside(*map, *s.fill, terrain::SeaLevel);
    exporter::WritePgm(*map, {Discard});
    exporter::WriteR16(*map, {Discard});
    std::string why;
    exporter::WriteGrayPng(map->gray, map->side, {}, {Discard}, why);
    if (map->layout == exporter::Layout::Ground) {
        // As the command line gives it: the longer ground side over the cells across the ground.
        std::optional<double> millimetres;
        if (s.shape.longerSideMm) {
            millimetres = *s.shape.longerSideMm / (map->cellsAcrossGround * map->cellSize);
        }
        exporter::WriteGeoTiff(*map, {"fuzz", "fuzz", millimetres}, {Discard}, why);
    }
    exporter::SidecarJson(*map, {terrain::GridDepth(), std::nullopt, terrain::SeaLevel,
                                 terrain::WorldScale, s.refine, s.shape.longerSideMm});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (!terrain::DecodeLandscape(bytes)) return 0;

    const ExportSettings s =
        SettingsAfter(bytes.subspan(terrain::LandscapeFileSize(terrain::Plys)), terrain::Plys);
    terrain::SeaLevel = s.seaLevel;
    const exporter::RefinedLattice lattice(s.refine, exporter::LandscapeHash());
    // A refined solid carries on from the whole grid, as the command line's does.
    terrain::Plys = s.refine > 0 ? terrain::GridDepth() : s.plys;
    const std::optional<exporter::Solid> solid =
        s.refine > 0 ? exporter::Solid::Over(lattice, s.shape, s.counting)
                     : exporter::Solid::Over(exporter::MeshDepth(), s.shape, s.counting);
    if (solid) ExportMeshes(*solid);
    ExportHeightmap(lattice, s);
    return 0;
}
