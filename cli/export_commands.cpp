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

bool PngBytes(const exporter::Heightmap& map, const std::string& description, std::string& bytes,
              std::string& why) {
    const exporter::PngText texts[] = {{"Software", Software()}, {"Description", description}};
    const exporter::PngOutput output{[&bytes](std::string_view piece) {
        bytes.append(piece);
        return true;
    }};
    return exporter::WriteGrayPng(map.gray, map.side, texts, output, why);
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

}  // namespace

bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, std::ostream& out,
                CliFailure& failure) {
    if (options.exportFile) {
        const std::filesystem::path& file = *options.exportFile;
        const std::uint8_t depth = exporter::MeshDepth();
        const exporter::Mesh mesh = exporter::BuildSolid(depth, options.baseDepth);
        if (mesh.triangles.empty()) {
            failure = {"cannot export " + file.string() +
                           ": the ground triangle of the landscape has no area",
                       ExitIoError};
            return false;
        }
        const std::filesystem::path library = MaterialLibraryOf(file);
        const std::string meshBytes = MeshBytes(options.exportFormat, mesh, library,
                                                Describe(origin, depth, terrain::SeaLevel));
        const std::string libraryText = exporter::MtlText();
        OutputFiles outputs = {{file, meshBytes}};
        if (options.exportFormat == FileFormat::Obj) outputs.push_back({library, libraryText});
        if (!WriteOutput(file, outputs, out, failure)) return false;
    }
    if (options.heightmap) {
        const std::filesystem::path& file = *options.heightmap;
        const exporter::Heightmap map = exporter::MakeHeightmap();
        const exporter::SidecarFacts facts{terrain::GridDepth(), origin.seed, terrain::SeaLevel,
                                           terrain::WorldScale};
        const std::string description = Describe(origin, facts.plys, facts.seaLevel);
        std::string grays;
        std::string why;
        if (options.heightmapFormat != FileFormat::Png) {
            grays = exporter::PgmBytes(map);
        } else if (!PngBytes(map, description, grays, why)) {
            failure = {"cannot write " + file.string() + ": " + why, ExitIoError};
            return false;
        }
        const std::string sidecar = exporter::SidecarJson(map, facts);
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
