#include "cli/export_commands.h"

#include <iomanip>
#include <sstream>
#include <vector>

#include "cli/standard_output.h"
#include "export/heightmap.h"
#include "export/mesh.h"
#include "export/obj.h"
#include "export/ply.h"
#include "export/png.h"
#include "export/refine.h"
#include "export/stl.h"
#include "files/safe_file.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace cli {
namespace {

using OutputFiles = std::vector<files::FileBytes>;

bool WriteFiles(const OutputFiles& outputs, CliFailure& failure) {
    std::size_t failed = 0;
    files::WriteError error;
    if (files::WriteTogether(outputs, failed, error)) return true;
    failure = {"cannot write " + outputs[failed].file.string() + ": " + error.reason, ExitIoError};
    return false;
}

// One output, its own file first and then those beside it: to the files, or for the name "-" its
// own bytes alone to out.
bool WriteOutput(const std::filesystem::path& file, const OutputFiles& outputs, std::ostream& out,
                 CliFailure& failure) {
    if (file != "-") return WriteFiles(outputs, failure);
    const std::string_view bytes = outputs.front().bytes;
    if (out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) return true;
    failure = {"cannot write standard output: " + WriteFailure(out), ExitIoError};
    return false;
}

std::string MeshBytes(FileFormat format, const exporter::Mesh& mesh,
                      const std::filesystem::path& library, const std::string& description) {
    switch (format) {
    case FileFormat::Stl:
        return exporter::StlBytes(mesh, description);
    case FileFormat::Ply:
        return exporter::PlyBytes(mesh, description);
    default:
        return exporter::ObjText(mesh, library.filename().string(), description);
    }
}

bool HeightmapBytes(FileFormat format, const exporter::Heightmap& map,
                    const std::string& description, std::string& bytes, std::string& why) {
    switch (format) {
    case FileFormat::Png:
        return HeightmapPng(map, description, bytes, why);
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
    const std::uint8_t refine = options.refine.value_or(0);
    // The lattice both exports share, refined once and only when one needs it.
    std::optional<exporter::RefinedLattice> lattice;
    const auto refined = [&]() -> const exporter::RefinedLattice& {
        if (!lattice) lattice.emplace(refine, exporter::LandscapeHash());
        return *lattice;
    };
    if (options.exportFile) {
        const std::filesystem::path& file = *options.exportFile;
        const exporter::SolidShape shape{options.baseDepth, options.zScale.value_or(1),
                                         options.scaleTo};
        const exporter::Mesh mesh = refine > 0 ? exporter::BuildSolid(refined(), shape)
                                               : exporter::BuildSolid(exporter::MeshDepth(), shape);
        if (mesh.triangles.empty()) {
            return CannotExport(file, "the ground triangle of the landscape has no area", failure);
        }
        const std::uint8_t depth = refine > 0 ? terrain::GridDepth() : exporter::MeshDepth();
        const std::string description = DescribeExport(
            origin, depth, terrain::SeaLevel, {refine, {}, options.zScale, options.scaleTo});
        const std::filesystem::path library = MaterialLibraryOf(file);
        const std::string meshBytes = MeshBytes(options.exportFormat, mesh, library, description);
        const std::string libraryText = exporter::MtlText();
        OutputFiles outputs = {{file, meshBytes}};
        if (options.exportFormat == FileFormat::Obj) outputs.push_back({library, libraryText});
        if (!WriteOutput(file, outputs, out, failure)) return false;
    }
    if (options.heightmap) {
        const std::filesystem::path& file = *options.heightmap;
        const std::optional<exporter::Heightmap> map =
            options.heightmapSize ? exporter::GroundHeightmap(refined(), *options.heightmapSize)
                                  : exporter::LatticeHeightmap(refined());
        // The grays hold all that is left to write; the lattice can go before they are encoded.
        lattice.reset();
        if (!map) return CannotExport(file, "the ground of the landscape has no extent", failure);
        const exporter::SidecarFacts facts{terrain::GridDepth(), origin.seed, terrain::SeaLevel,
                                           terrain::WorldScale,  refine,      options.scaleTo,
                                           origin.roughness};
        const std::string description = DescribeExport(origin, facts.plys, facts.seaLevel,
                                                       {refine, options.heightmapSize, {}, {}});
        std::string grays;
        std::string why;
        if (!HeightmapBytes(options.heightmapFormat, *map, description, grays, why)) {
            return CannotExport(file, why, failure);
        }
        const std::string sidecar = exporter::SidecarJson(*map, facts);
        if (!WriteOutput(file, {{file, grays}, {SidecarOf(file), sidecar}}, out, failure)) {
            return false;
        }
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

void PrintWaterShare(std::ostream& out) {
    std::ostringstream share;
    share << std::fixed << std::setprecision(2)
          << 100.0 * exporter::WaterShare(exporter::MeshDepth());
    out << "water " << share.str() << "%\n";
}

}  // namespace cli
