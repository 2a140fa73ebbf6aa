#include "cli/run.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "cli/description.h"
#include "cli/export_commands.h"
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/output_check.h"
#include "cli/progress_bar.h"
#include "cli/stage_times.h"
#include "cli/standard_output.h"
#include "cli/sweep.h"
#include "cli/target_kind.h"
#include "export/decimal.h"
#include "release/release.h"
#include "render/colors.h"
#include "render/pass.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "terrain/state.h"

namespace cli {
namespace {

constexpr std::string_view ProgramName = "varnello-cli";

void Generate(std::uint8_t plys, std::uint32_t seed, double roughness) {
    terrain::SeedRandom(seed);
    terrain::Plys = plys;
    terrain::GenerateTerrain(roughness);
}

void PrintInfo(std::ostream& out, const LandscapeOrigin& origin) {
    using terrain::VertexGrid;
    const auto landscape = std::span(VertexGrid).first(terrain::VertexCount);
    const auto [lowest, highest] =
        std::ranges::minmax(landscape, {}, [](const terrain::TVertex& v) { return v.Z; });
    out << "plys " << int{terrain::GridDepth()} << "\n"
        << "vertices " << terrain::VertexCount << "\n"
        << "lowest " << lowest.Z << "\n"
        << "highest " << highest.Z << "\n";
    if (origin.seed) out << "seed " << *origin.seed << "\n";
    if (origin.roughness) out << "roughness " << exporter::Decimal(*origin.roughness) << "\n";
}

// Pictures bigger than this take long enough to earn a progress bar on a terminal.
constexpr std::int64_t LongPassPixels = 4'000'000;

void SelectDrawing(const CliOptions& options) {
    render::DrawMode = options.mode;
    if (options.printerColors) {
        render::UsePrinterColors();
    } else {
        render::UseScreenColors();
    }
}

void Record(StageTimes& times, const OutputTimes& took) {
    times.Add(Stage::Pass, took.passMs);
    if (took.writeMs) times.Add(Stage::Write, *took.writeMs);
}

// Makes the landscape: loaded from a file, or generated from the seed asked for or the clock's.
// The seed it was generated from, none for a loaded one.
Result<std::optional<std::uint32_t>> MakeLandscape(const CliOptions& options, StageTimes& times) {
    if (!options.load) {
        const std::uint32_t seed = options.seed.value_or(terrain::ClockSeed());
        times.Add(Stage::Generate, StageTimes::Time([&] {
                      Generate(options.plys.value_or(terrain::DefaultPlys), seed,
                               options.roughness.value_or(terrain::DefaultRoughness));
                  }));
        return std::optional{seed};
    }
    terrain::FileError error;
    bool loaded = false;
    const std::string source = ShownInput(*options.load);
    times.Add(Stage::Load, StageTimes::Time([&] {
                  loaded = *options.load == "-" ? terrain::ReadLandscape(STDIN_FILENO, &error)
                                                : terrain::LoadLandscape(*options.load, &error);
              }));
    if (!loaded) return CliFailure{"cannot load " + source + ": " + error.reason, ExitIoError};
    if (options.plys) terrain::Plys = *options.plys;
    // Refinement carries on the landscape's own lattice, all of it; a coarser --plys would drop
    // some of what it builds on.
    if (options.refine.value_or(0) > 0 && terrain::Plys < terrain::GridDepth()) {
        return CliFailure{
            "option --refine: " + source + " holds " + std::to_string(terrain::GridDepth()) +
                " plys, and refinement carries on from all of them, not from --plys " +
                std::to_string(terrain::Plys),
            ExitUsage};
    }
    return std::optional<std::uint32_t>{};
}

// The landscape into its file, or as the same bytes to out for standard output.
bool SaveLandscape(const std::filesystem::path& file, std::ostream& out, StageTimes& times,
                   CliFailure& failure) {
    if (KindOf(file) == TargetKind::StandardOutput) {
        terrain::LandscapeFileBytes buffer{};
        const std::span<const std::uint8_t> bytes = terrain::EncodeLandscape(buffer);
        const auto size = static_cast<std::streamsize>(bytes.size());
        if (out.write(reinterpret_cast<const char*>(bytes.data()), size).flush()) return true;
        return Fail(failure,
                    {"cannot write " + ShownName(file) + ": " + WriteFailure(out), ExitIoError});
    }
    terrain::FileError error;
    bool saved = false;
    times.Add(Stage::Write,
              StageTimes::Time([&] { saved = terrain::SaveLandscape(file, &error); }));
    if (saved) return true;
    failure = {"cannot save " + file.string() + ": " + error.reason, ExitIoError};
    return false;
}

// Draws each picture of the run at its sea level, under one progress bar on a terminal when the
// whole job is long. The times of each, or the failure of the first that fails, naming its file;
// the sea level is the landscape's own again afterwards.
Result<std::vector<OutputTimes>> DrawPictures(const CliOptions& options,
                                              const LandscapeOrigin& origin, std::ostream& out,
                                              std::ostream& err) {
    const std::vector<SweepPicture> pictures = PicturesOf(options);
    std::vector<OutputTimes> times;
    if (pictures.empty()) return times;
    const GuiSession gui(options.outputFormat);
    const render::qt::PictureSize size{options.width, options.height};
    const auto count = static_cast<std::int64_t>(pictures.size());
    const bool longPass = std::int64_t{size.width} * size.height * count >= LongPassPixels;
    render::NoProgress quiet;
    std::optional<ProgressBar> bar;
    if (longPass && IsTerminal(err)) {
        bar.emplace(err, "drawing", PictureSteps(options.outputFormat) * count);
    }
    render::Progress& progress = bar ? static_cast<render::Progress&>(*bar) : quiet;
    // Each picture sets its own sea level; the guard puts the run's back however the loop ends.
    const terrain::TerrainStateGuard restoreSeaLevel;
    std::optional<CliFailure> failed;
    for (const SweepPicture& picture : pictures) {
        terrain::SeaLevel = picture.seaLevel;
        const PictureJob job{picture.file, options.outputFormat,
                             Describe(origin, terrain::Plys, picture.seaLevel), size};
        const Result<OutputTimes> took = WritePicture(job, progress, out);
        if (!took) {
            failed = took.failure();
            break;
        }
        times.push_back(*took);
    }
    if (bar) bar->Finish();
    if (failed) return *failed;
    return times;
}

// The whole run, step by step, until a step fails.
bool Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
         CliFailure& failure) {
    const Result<CliOptions> parsed = ParseOptions(args);
    if (!parsed) return Fail(failure, parsed.failure());
    const CliOptions& options = *parsed;
    if (!CheckSweep(options, failure) || !CheckSomethingAsked(options, failure) ||
        !CheckOutputs(options, failure) || !CheckEnvironment(options, failure)) {
        return false;
    }
    if (options.help) {
        out << HelpText();
        return true;
    }
    if (options.version) {
        out << release::VersionText(ProgramName);
        return true;
    }
    // Not an error: the run does what it would without the seed, and scripts that always pass
    // one keep working.
    if (options.load && options.seed) {
        err << ProgramName << ": --seed is ignored: the landscape comes from "
            << ShownInput(*options.load) << "\n";
    }

    terrain::SeaLevel = options.seaLevel;
    StageTimes times;
    const Result<std::optional<std::uint32_t>> seed = MakeLandscape(options, times);
    if (!seed) return Fail(failure, seed.failure());
    // A roughness of 1 leaves the displacement as it is, and the files and --info leave it unsaid.
    const LandscapeOrigin origin{
        *seed, options.seaLevel,
        options.roughness != terrain::DefaultRoughness ? options.roughness : std::nullopt};
    if (options.save && !SaveLandscape(*options.save, out, times, failure)) return false;
    if (options.info) {
        PrintInfo(out, origin);
        PrintWaterShare(out);
    }
    if (!RunExports(options, origin, out, err, times, failure)) return false;

    SelectDrawing(options);
    if (options.trace) {
        const Result<OutputTimes> took =
            WriteTrace(*options.trace, {options.width, options.height}, out);
        if (!took) return Fail(failure, took.failure());
        Record(times, *took);
    }
    const Result<std::vector<OutputTimes>> drawn = DrawPictures(options, origin, out, err);
    if (!drawn) return Fail(failure, drawn.failure());
    for (const OutputTimes& took : *drawn) Record(times, took);
    if (options.time) times.Print(err);
    return true;
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    CliFailure failure;
    // The outputs say what their memory was for; this is for whatever else runs out of it.
    const bool ran = UnlessMemoryRunsOut(
        [&] { return Run(args, out, err, failure); },
        [&] {
            return Fail(failure, {"not enough memory for the run", ExitIoError});
        });
    if (!ran) err << ProgramName << ": " << failure.reason << "\n";
    // What the run wrote to standard output must have arrived before it counts as a success; a
    // run that failed already has said why.
    std::string lost;
    if (!FinishOutput(out, lost) && ran) {
        err << ProgramName << ": cannot write standard output: " << lost << "\n";
        return ExitIoError;
    }
    return ran ? ExitOk : failure.exitCode;
}

}  // namespace cli
