#include "cli/export_commands.h"

#include <iomanip>
#include <sstream>
#include <vector>

#include "cli/progress_bar.h"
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

// Exports of this many facets or cells, or more, take long enough to earn a progress bar on a
// terminal.
constexpr std::uint64_t LongExportWork = std::uint64_t{1} << 20;

// What a stage costs for each unit of its work, in nanoseconds on the machine of
// doc/performance.md (M1), from the stage times of --time at --refine 5 there: the bar gives each
// stage the share of its cost, so that it moves at about one pace through stages of different
// speeds.
constexpr double RefineCost = 2;  // a vertex of the refined lattice

// A facet of the solid's lattice; the plan of a PLY also numbers its vertices.
double PlanCost(FileFormat format) { return format == FileFormat::Ply ? 18 : 10; }

double MeshWriteCost(FileFormat format) {  // a facet
    switch (format) {
    case FileFormat::Stl:
        return 26;
    case FileFormat::Ply:
        return 18;
    default:
        return 90;
    }
}

// A cell of the heightmap: the lattice's heights are only turned into grays, while the ground's
// and the square's are interpolated.
double ResampleCost(const CliOptions& options) {
    if (!options.heightmapSize) return 1.5;
    return options.heightmapArea == exporter::GroundArea::Square ? 10 : 7;
}

double HeightmapWriteCost(FileFormat format) {  // a cell
    switch (format) {
    case FileFormat::Png:
        return 6;
    case FileFormat::Tif:
        return 4.5;
    default:
        return 0.4;
    }
}

// The shares of the bar the stages of the exports take, in their costs' nanoseconds, none for a
// stage that does not run; the whole work in facets or cells.
struct ExportShares {
    std::uint64_t refine = 0, plan = 0, meshWrite = 0, resample = 0, heightmapWrite = 0;
    std::uint64_t work = 0;

    std::uint64_t Total() const { return refine + plan + meshWrite + resample + heightmapWrite; }
};

std::uint64_t Cost(double nanoseconds, std::uint64_t units) {
    return static_cast<std::uint64_t>(nanoseconds * static_cast<double>(units));
}

ExportShares SharesOf(const CliOptions& options) {
    const std::uint8_t levels = options.refine.value_or(0);
    // The refined lattice's cells a side, and the mesh's, which follows Plys when unrefined.
    const std::uint64_t side = std::uint64_t{terrain::GridSize} << levels;
    const std::uint64_t meshSide =
        levels > 0 ? side : std::uint64_t{1} << (exporter::MeshDepth() - 1);
    ExportShares shares;
    if (levels > 0) shares.refine = Cost(RefineCost, (side + 1) * (side + 2) / 2);
    if (options.exportFile) {
        const std::uint64_t facets = meshSide * meshSide;
        shares.plan = Cost(PlanCost(options.exportFormat), facets);
        shares.meshWrite = Cost(MeshWriteCost(options.exportFormat), facets);
        shares.work = facets;
    }
    if (options.heightmap) {
        const std::uint64_t cells = options.heightmapSize ? *options.heightmapSize : side + 1;
        shares.resample = Cost(ResampleCost(options), cells * cells);
        shares.heightmapWrite = Cost(HeightmapWriteCost(options.heightmapFormat), cells * cells);
        shares.work = std::max(shares.work, cells * cells);
    }
    return shares;
}

// What the exports tell as they go: the times of their stages and, on a terminal, one bar over
// all of them, in which each stage takes the share it was given.
class ExportWatch {
public:
    ExportWatch(StageTimes& times, ProgressBar* bar) : times_(times), bar_(bar) {}

    // Runs work(progress) as the stage, timed, its progress moving the bar through the next share
    // steps of it; the bar is at the share's end afterwards.
    template <typename Work>
    auto Run(Stage stage, std::uint64_t share, Work&& work) {
        const auto start = static_cast<std::int64_t>(next_);
        next_ += share;
        exporter::WorkProgress progress;
        if (bar_) {
            progress = [this, start, share](std::uint64_t done, std::uint64_t total) {
                const double part =
                    total == 0 ? 1 : static_cast<double>(done) / static_cast<double>(total);
                bar_->MoveTo(start + static_cast<std::int64_t>(part * static_cast<double>(share)));
            };
        }
        const Stopwatch stopwatch;
        auto result = work(progress);
        times_.Add(stage, stopwatch.Milliseconds());
        if (bar_) bar_->MoveTo(static_cast<std::int64_t>(next_));
        return result;
    }

private:
    StageTimes& times_;
    ProgressBar* bar_;
    std::uint64_t next_ = 0;
};

// The stages of one streamed output: its writing, and the sync and rename of its files.
struct StreamStages {
    Stage write;
    std::uint64_t writeShare;
    Stage sync;
};

// Hands a format's bytes to output, false with the reason when it cannot encode them; a failed
// write is the output's to tell.
using Encoder = std::function<bool(const exporter::StreamOutput& output, std::string& why)>;

bool CannotExport(const std::filesystem::path& file, const std::string& reason,
                  CliFailure& failure) {
    failure = {"cannot export " + file.string() + ": " + reason, ExitIoError};
    return false;
}

// One output streamed into its file, with the file beside it (an .obj's materials, a heightmap's
// sidecar) when one is given, or to out for standard output: a mesh or a heightmap can be far
// larger than memory would hold twice. The file beside is opened and written first, so that a
// folder that refuses it costs no encoding; both are committed together.
bool WriteStreamed(const std::filesystem::path& file, const std::optional<files::FileBytes>& beside,
                   const Encoder& encode, const StreamStages& stages, ExportWatch& watch,
                   std::ostream& out, CliFailure& failure) {
    std::string why;
    bool writeFailed = false;
    if (KindOf(file) == TargetKind::StandardOutput) {
        const bool written = watch.Run(stages.write, stages.writeShare, [&](const auto& progress) {
            const auto write = [&](std::string_view bytes) {
                writeFailed = !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                return !writeFailed;
            };
            return encode({write, progress}, why) && static_cast<bool>(out.flush());
        });
        if (written) return true;
        if (!why.empty() && !writeFailed && out) return CannotExport(file, why, failure);
        failure = {"cannot write " + ShownName(file) + ": " + WriteFailure(out), ExitIoError};
        return false;
    }
    std::vector<files::OutputFile> outputs(beside ? 2 : 1);
    files::WriteError error;
    const auto fail = [&](std::size_t failed) {
        failure = {
            "cannot write " + (failed == 0 ? file : beside->file).string() + ": " + error.reason,
            ExitIoError};
        return false;
    };
    if (!outputs[0].Open(file, error)) return fail(0);
    if (beside &&
        !(outputs[1].Open(beside->file, error) && outputs[1].Write(beside->bytes, error))) {
        return fail(1);
    }
    const bool written = watch.Run(stages.write, stages.writeShare, [&](const auto& progress) {
        const auto write = [&](std::string_view bytes) {
            writeFailed = !outputs[0].Write(bytes, error);
            return !writeFailed;
        };
        return encode({write, progress}, why);
    });
    if (!written) return writeFailed ? fail(0) : CannotExport(file, why, failure);
    std::size_t failed = 0;
    return watch.Run(stages.sync, 0, [&](const auto&) {
        return files::CommitTogether(outputs, failed, error);
    }) || fail(failed);
}

bool StreamMesh(FileFormat format, const exporter::Solid& solid,
                const std::filesystem::path& library, const std::string& description,
                const exporter::StreamOutput& output) {
    switch (format) {
    case FileFormat::Stl:
        return exporter::WriteStl(solid, description, output);
    case FileFormat::Ply:
        return exporter::WritePly(solid, description, output);
    default:
        return exporter::WriteObj(solid, library.filename().string(), description, output);
    }
}

bool StreamHeightmap(FileFormat format, const exporter::Heightmap& map,
                     const std::string& description, std::optional<double> scaleTo,
                     const exporter::StreamOutput& output, std::string& why) {
    switch (format) {
    case FileFormat::Png:
        return HeightmapPng(map, description, output, why);
    case FileFormat::Tif: {
        // --scale-to sizes the ground's longer side, which the cells span cellsAcrossGround
        // times.
        std::optional<double> millimetres;
        if (scaleTo) millimetres = *scaleTo / (map.cellsAcrossGround * map.cellSize);
        return exporter::WriteGeoTiff(map, {description, Software(), millimetres}, output, why);
    }
    case FileFormat::R16:
        return exporter::WriteR16(map, output);
    default:
        return exporter::WritePgm(map, output);
    }
}

// The lattice both exports share, refined once and only when one needs it.
class SharedLattice {
public:
    SharedLattice(std::uint8_t levels, std::uint64_t share) : levels_(levels), share_(share) {}

    const exporter::RefinedLattice& Get(ExportWatch& watch) {
        if (lattice_) return *lattice_;
        const auto refine = [this](const exporter::WorkProgress& progress) {
            return &lattice_.emplace(levels_, exporter::LandscapeHash(), progress);
        };
        // The landscape's own lattice is a copy of the grid, no stage of its own.
        if (levels_ == 0) return *refine({});
        return *watch.Run(Stage::Refine, share_, refine);
    }
    void Drop() { lattice_.reset(); }

private:
    std::uint8_t levels_;
    std::uint64_t share_;
    std::optional<exporter::RefinedLattice> lattice_;
};

// " refined by K levels" for an export that --refine shapes, else nothing.
std::string Refinement(const CliOptions& options) {
    const std::uint8_t levels = options.refine.value_or(0);
    if (levels == 0) return {};
    return " refined by " + std::to_string(levels) + (levels == 1 ? " level" : " levels");
}

bool ExportMesh(const CliOptions& options, const LandscapeOrigin& origin, SharedLattice& lattice,
                const ExportShares& shares, ExportWatch& watch, std::ostream& out,
                CliFailure& failure) {
    const std::uint8_t refine = options.refine.value_or(0);
    const std::filesystem::path& file = *options.exportFile;
    const exporter::SolidShape shape{options.baseDepth.value_or(exporter::DefaultBaseDepth),
                                     options.zScale.value_or(1), options.scaleTo};
    // A PLY gives each point a vertex per part, which the plan counts on its own walk.
    const exporter::Counting counting = options.exportFormat == FileFormat::Ply
                                            ? exporter::Counting::PartVertices
                                            : exporter::Counting::Triangles;
    const exporter::RefinedLattice* refined = refine > 0 ? &lattice.Get(watch) : nullptr;
    const std::optional<exporter::Solid> solid =
        watch.Run(Stage::MeshPlan, shares.plan, [&](const exporter::WorkProgress& progress) {
            return refined
                       ? exporter::Solid::Over(*refined, shape, counting, progress)
                       : exporter::Solid::Over(exporter::MeshDepth(), shape, counting, progress);
        });
    if (!solid) {
        return CannotExport(file, "the ground triangle of the landscape has no area", failure);
    }
    const std::uint8_t depth = refine > 0 ? terrain::GridDepth() : exporter::MeshDepth();
    const std::string description = DescribeExport(origin, depth, terrain::SeaLevel,
                                                   {refine, {}, options.zScale, options.scaleTo});
    // An .obj names its library only where one is written.
    const bool library = options.exportFormat == FileFormat::Obj && HasFilesBeside(file);
    const std::filesystem::path libraryFile = library ? MaterialLibraryOf(file) : "";
    const std::string materials = library ? exporter::MtlText() : "";
    std::optional<files::FileBytes> beside;
    if (library) beside = files::FileBytes{libraryFile, materials};
    return WriteStreamed(
        file, beside,
        [&](const exporter::StreamOutput& output, std::string&) {
            return StreamMesh(options.exportFormat, *solid, libraryFile, description, output);
        },
        {Stage::MeshWrite, shares.meshWrite, Stage::MeshSync}, watch, out, failure);
}

bool ExportHeightmap(const CliOptions& options, const LandscapeOrigin& origin,
                     SharedLattice& lattice, const ExportShares& shares, ExportWatch& watch,
                     std::ostream& out, CliFailure& failure) {
    const std::uint8_t refine = options.refine.value_or(0);
    const std::filesystem::path& file = *options.heightmap;
    const exporter::GroundArea area =
        options.heightmapArea.value_or(exporter::GroundArea::Triangle);
    const exporter::RefinedLattice& refined = lattice.Get(watch);
    std::optional<exporter::Heightmap> map = watch.Run(
        Stage::HeightmapResample, shares.resample,
        [&](const exporter::WorkProgress& progress) -> std::optional<exporter::Heightmap> {
            std::optional<exporter::Heightmap> resampled;
            if (!options.heightmapSize) {
                resampled = exporter::LatticeHeightmap(refined, progress);
            } else if (area == exporter::GroundArea::Square) {
                resampled = exporter::SquareHeightmap(refined, *options.heightmapSize, progress);
            } else {
                resampled = exporter::GroundHeightmap(refined, *options.heightmapSize, progress);
            }
            if (resampled && options.heightmapFill) {
                exporter::FillOutside(*resampled, *options.heightmapFill, terrain::SeaLevel);
            }
            return resampled;
        });
    // The grays hold all that is left to write; the lattice can go before they are encoded.
    lattice.Drop();
    if (!map && area == exporter::GroundArea::Square) {
        return CannotExport(file,
                            "the corners of the ground triangle lie on one line, so no square "
                            "fits inside it",
                            failure);
    }
    if (!map) return CannotExport(file, "the ground of the landscape has no extent", failure);
    const exporter::SidecarFacts facts{terrain::GridDepth(), origin.seed, terrain::SeaLevel,
                                       terrain::WorldScale,  refine,      options.scaleTo,
                                       origin.roughness};
    const std::string description =
        DescribeExport(origin, facts.plys, facts.seaLevel, {refine, options.heightmapSize, {}, {}});
    const bool sidecar = HasSidecar(options.heightmapFormat) && HasFilesBeside(file);
    const std::string json = sidecar ? exporter::SidecarJson(*map, facts) : "";
    std::optional<files::FileBytes> beside;
    if (sidecar) beside = files::FileBytes{SidecarOf(file), json};
    return WriteStreamed(
        file, beside,
        [&](const exporter::StreamOutput& output, std::string& why) {
            return StreamHeightmap(options.heightmapFormat, *map, description, options.scaleTo,
                                   output, why);
        },
        {Stage::HeightmapWrite, shares.heightmapWrite, Stage::HeightmapSync}, watch, out, failure);
}

}  // namespace

bool HeightmapPng(const exporter::Heightmap& map, const std::string& description,
                  const exporter::StreamOutput& output, std::string& why) {
    const exporter::PngText texts[] = {{"Software", Software()}, {"Description", description}};
    const auto side = static_cast<std::uint64_t>(map.side);
    exporter::PngOutput png{output.write};
    if (output.progress) {
        png.rowsDone = [&output, side](std::int32_t rows) {
            output.progress(static_cast<std::uint64_t>(rows), side);
        };
    }
    return exporter::WriteGrayPng(map.gray, map.side, texts, png, why);
}

bool RunExports(const CliOptions& options, const LandscapeOrigin& origin, std::ostream& out,
                std::ostream& err, StageTimes& times, CliFailure& failure) {
    const ExportShares shares = SharesOf(options);
    std::optional<ProgressBar> bar;
    if (shares.work >= LongExportWork && IsTerminal(err)) {
        bar.emplace(err, "exporting", static_cast<std::int64_t>(shares.Total()));
    }
    ExportWatch watch(times, bar ? &*bar : nullptr);
    SharedLattice lattice(options.refine.value_or(0), shares.refine);
    const auto exported = [&] {
        if (options.exportFile) {
            const bool mesh = UnlessMemoryRunsOut(
                [&] { return ExportMesh(options, origin, lattice, shares, watch, out, failure); },
                [&] {
                    return CannotExport(*options.exportFile,
                                        "not enough memory for the mesh" + Refinement(options),
                                        failure);
                });
            if (!mesh) return false;
        }
        if (!options.heightmap) return true;
        const std::string cells = options.heightmapSize
                                      ? " of " + std::to_string(*options.heightmapSize) + "x" +
                                            std::to_string(*options.heightmapSize) + " cells"
                                      : "";
        return UnlessMemoryRunsOut(
            [&] { return ExportHeightmap(options, origin, lattice, shares, watch, out, failure); },
            [&] {
                return CannotExport(
                    *options.heightmap,
                    "not enough memory for the heightmap" + cells + Refinement(options), failure);
            });
    }();
    if (bar) bar->Finish();
    return exported;
}

// Only the last extension changes and the directory stays: "out/land.obj" gives "out/land.mtl".
std::filesystem::path MaterialLibraryOf(const std::filesystem::path& mesh) {
    std::filesystem::path library = mesh;
    return library.replace_extension(".mtl");
}

std::filesystem::path SidecarOf(const std::filesystem::path& heightmap) {
    std::filesystem::path sidecar = heightmap;
    return sidecar.replace_extension(".json");
}

bool HasSidecar(FileFormat heightmapFormat) { return heightmapFormat != FileFormat::Tif; }

// Formatting in a stream of its own leaves the precision and flags of out as they were. A share of
// 0.34567 prints as "water 34.57%".
void PrintWaterShare(std::ostream& out) {
    std::ostringstream share;
    share << std::fixed << std::setprecision(2)
          << 100.0 * exporter::WaterShare(exporter::MeshDepth());
    out << "water " << share.str() << "%\n";
}

}  // namespace cli
