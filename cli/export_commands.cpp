#include "cli/export_commands.h"

#include <iomanip>
#include <span>
#include <sstream>
#include <vector>

#include "cli/standard_output.h"
#include "cli/target_kind.h"
#include "export/geotiff.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/png.h"
#include "export/refine.h"
#include "export/solid.h"
#include "export/stl.h"
#include "files/safe_file.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace cli {
namespace {

using OutputFiles = std::vector<files::FileBytes>;

bool WriteFiles(std::span<const files::FileBytes> outputs, CliFailure& failure) {
    std::size_t failed = 0;
    files::WriteError error;
    if (files::WriteTogether(outputs, failed, error)) return true;
    failure = {"cannot write " + outputs[failed].file.string() + ": " + error.reason, ExitIoError};
    return false;
}

// One output, its own file first and then those beside it: to the files, only its own to a
// target that takes nothing beside it, or its own bytes to out for standard output.
bool WriteOutput(const OutputFiles& outputs, std::ostream& out, CliFailure& failure) {
    const std::filesystem::path& file = outputs.front().file;
    if (HasFilesBeside(file)) return WriteFiles(outputs, failure);
    if (KindOf(file) != TargetKind::StandardOutput) {
        return WriteFiles(std::span(outputs).first(1), failure);
    }
    const std::string_view bytes = outputs.front().bytes;
    if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) return true;
    failure = {"cannot write " + ShownName(file) + ": " + WriteFailure(out), ExitIoError};
    return false;
}

bool StreamMesh(FileFormat format, const exporter::Solid& solid,
                const std::filesystem::path& library, const std::string& description,
                const exporter::WriteBytes& write) {
    switch (format) {
    case FileFormat::Stl:
        return exporter::WriteStl(solid, description, write);
    case FileFormat::Ply:
        return exporter::WritePly(solid, description, write);
    default:
        return exporter::WriteObj(solid, library.filename().string(), description, write);
    }
}

// The mesh streamed into its file, with its material library beside an .obj where files go
// beside it, or to out for standard output: a mesh can be far larger than memory would hold
// whole. An .obj names its library only where one is written.
bool WriteMesh(const std::filesystem::path& file, FileFormat format, const exporter::Solid& solid,
               const std::string& description, std::ostream& out, CliFailure& failure) {
    const bool library = format == FileFormat::Obj && HasFilesBeside(file);
    const std::filesystem::path libraryFile = library ? MaterialLibraryOf(file) : "";
    if (KindOf(file) == TargetKind::StandardOutput) {
        const auto write = [&out](std::string_view bytes) {
            return static_cast<bool>(
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
        };
        if (StreamMesh(format, solid, libraryFile, description, write) && out.flush()) return true;
        failure = {"cannot write " + ShownName(file) + ": " + WriteFailure(out), ExitIoError};
        return false;
    }
    std::vector<files::OutputFile> outputs(library ? 2 : 1);
    files::WriteError error;
    const auto fail = [&](std::size_t failed) {
        failure = {
            "cannot write " + (failed == 0 ? file : libraryFile).string() + ": " + error.reason,
            ExitIoError};
        return false;
    };
    if (!outputs[0].Open(file, error)) return fail(0);
    if (library &&
        !(outputs[1].Open(libraryFile, error) && outputs[1].Write(exporter::MtlText(), error))) {
        return fail(1);
    }
    const auto write = [&](std::string_view bytes) { return outputs[0].Write(bytes, error); };
    if (!StreamMesh(format, solid, libraryFile, description, write)) return fail(0);
    std::size_t failed = 0;
    return files::CommitTogether(outputs, failed, error) || fail(failed);
}

bool HeightmapBytes(FileFormat format, const exporter::Heightmap& map,
                    const std::string& description, std::optional<double> scaleTo,
                    std::string& bytes, std::string& why) {
    switch (format) {
    case FileFormat::Png:
        return HeightmapPng(map, description, bytes, why);
    case FileFormat::Tif: {
        // --scale-to sizes the ground's longer side, which the cells span cellsAcrossGround
        // times.
        std::optional<double> millimetres;
        if (scaleTo) millimetres = *scaleTo / (map.cellsAcrossGround * map.cellSize);
        return exporter::GeoTiffBytes(map, {description, Software(), millimetres}, bytes, why);
    }
    case FileFormat::R16:
        bytes = exporter::R16Bytes(map);
        return true;
    default:
        bytes = exporter::PgmBytes(map);
        return true;
    }
}

bool CannotExport(const std::filesystem::path& file, const std::string& reason,
                  CliFailure& failure) {
    failure = {"cannot export " + file.string() + ": " + reason, ExitIoError};
    return false;
}

// The lattice both exports share, refined once and only when one needs it.
class SharedLattice {
public:
    explicit SharedLattice(std::uint8_t levels) : levels_(levels) {}

    const exporter::RefinedLattice& Get() {
        if (!lattice_) lattice_.emplace(levels_, exporter::LandscapeHash());
        return *lattice_;
    }
    void Drop() { lattice_.reset(); }

private:
    std::uint8_t levels_;
    std::optional<exporter::RefinedLattice> lattice_;
};

// " refined by K levels" for an export that --refine shapes, else nothing.
std::string Refinement(const CliOptions& options) {
    const std::uint8_t levels = options.refine.value_or(0);
    if (levels == 0) return {};
    return " refined by " + std::to_string(levels) + (levels == 1 ? " level" : " levels");
}

bool ExportMesh(const CliOptions& options, const LandscapeOrigin& origin, SharedLattice& lattice,
                std::ostream& out, CliFailure& failure) {
    const std::uint8_t refine = options.refine.value_or(0);
    const std::filesystem::path& file = *options.exportFile;
    const exporter::SolidShape shape{options.baseDepth.value_or(exporter::DefaultBaseDepth),
                                     options.zScale.value_or(1), options.scaleTo};
    // A PLY gives each point a vertex per part, which the plan counts on its own walk.
    const exporter::Counting counting = options.exportFormat == FileFormat::Ply
                                            ? exporter::Counting::PartVertices
                                            : exporter::Counting::Triangles;
    const std::optional<exporter::Solid> solid =
        refine > 0 ? exporter::Solid::Over(lattice.Get(), shape, counting)
                   : exporter::Solid::Over(exporter::MeshDepth(), shape, counting);
    if (!solid) {
        return CannotExport(file, "the ground triangle of the landscape has no area", failure);
    }
    const std::uint8_t depth = refine > 0 ? terrain::GridDepth() : exporter::MeshDepth();
    const std::string description = DescribeExport(origin, depth, terrain::SeaLevel,
                                                   {refine, {}, options.zScale, options.scaleTo});
    return WriteMesh(file, options.exportFormat, *solid, description, out, failure);
}

bool ExportHeightmap(const CliOptions& options, const LandscapeOrigin& origin,
                     SharedLattice& lattice, std::ostream& out, CliFailure& failure) {
    const std::uint8_t refine = options.refine.value_or(0);
    const std::filesystem::path& file = *options.heightmap;
    const exporter::GroundArea area =
        options.heightmapArea.value_or(exporter::GroundArea::Triangle);
    std::optional<exporter::Heightmap> map;
    if (!options.heightmapSize) {
        map = exporter::LatticeHeightmap(lattice.Get());
    } else if (area == exporter::GroundArea::Square) {
        map = exporter::SquareHeightmap(lattice.Get(), *options.heightmapSize);
    } else {
        map = exporter::GroundHeightmap(lattice.Get(), *options.heightmapSize);
    }
    // The grays hold all that is left to write; the lattice can go before they are encoded.
    lattice.Drop();
    if (!map && area == exporter::GroundArea::Square) {
        return CannotExport(file,
                            "the corners of the ground triangle lie on one line, so no square "
                            "fits inside it",
                            failure);
    }
    if (!map) return CannotExport(file, "the ground of the landscape has no extent", failure);
    if (options.heightmapFill) {
        exporter::FillOutside(*map, *options.heightmapFill, terrain::SeaLevel);
    }
    const exporter::SidecarFacts facts{terrain::GridDepth(), origin.seed, terrain::SeaLevel,
                                       terrain::WorldScale,  refine,      options.scaleTo,
                                       origin.roughness};
    const std::string description =
        DescribeExport(origin, facts.plys, facts.seaLevel, {refine, options.heightmapSize, {}, {}});
    std::string grays;
    std::string why;
    if (!HeightmapBytes(options.heightmapFormat, *map, description, options.scaleTo, grays, why)) {
        return CannotExport(file, why, failure);
    }
    OutputFiles outputs = {{file, grays}};
    const std::string sidecar = exporter::SidecarJson(*map, facts);
    if (HasSidecar(options.heightmapFormat)) outputs.push_back({SidecarOf(file), sidecar});
    return WriteOutput(outputs, out, failure);
}

}  // namespace

bool HeightmapPng(const exporter::Heightmap& map, const std::string& description, std::string& png,
                  std::string& why) {
    const exporter::PngText texts[] = {{"Software", Software()}, {"Description", description}};
    const exporter::PngOutput output{[&png](std::string_view piece) {
        png.append(piece);
        return true;
    }};
    return exporter::WriteGrayPng(map.gray, map.side, texts, output, why);
}

bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, std::ostream& out,
                CliFailure& failure) {
    SharedLattice lattice(options.refine.value_or(0));
    if (options.exportFile) {
        const bool exported = UnlessMemoryRunsOut(
            [&] { return ExportMesh(options, origin, lattice, out, failure); },
            [&] {
                return CannotExport(*options.exportFile,
                                    "not enough memory for the mesh" + Refinement(options),
                                    failure);
            });
        if (!exported) return false;
    }
    if (options.heightmap) {
        const std::string cells = options.heightmapSize
                                      ? " of " + std::to_string(*options.heightmapSize) + "x" +
                                            std::to_string(*options.heightmapSize) + " cells"
                                      : "";
        const bool exported = UnlessMemoryRunsOut(
            [&] { return ExportHeightmap(options, origin, lattice, out, failure); },
            [&] {
                return CannotExport(
                    *options.heightmap,
                    "not enough memory for the heightmap" + cells + Refinement(options), failure);
            });
        if (!exported) return false;
    }
    return true;
}

std::filesystem::path MaterialLibraryOf(const std::filesystem::path& mesh) {
    std::filesystem::path library = mesh;
    return library.replace_extension(".mtl");
}

std::filesystem::path SidecarOf(const std::filesystem::path& heightmap) {
    std::filesystem::path sidecar = heightmap;
    return sidecar.replace_extension(".json");
}

bool HasSidecar(FileFormat heightmapFormat) { return heightmapFormat != FileFormat::Tif; }

void PrintWaterShare(std::ostream& out) {
    std::ostringstream share;
    share << std::fixed << std::setprecision(2)
          << 100.0 * exporter::WaterShare(exporter::MeshDepth());
    out << "water " << share.str() << "%\n";
}

}  // namespace cli
