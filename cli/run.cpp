#include "cli/run.h"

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

void Generate(std::uint8_t plys, std::uint32_t seed) {
    terrain::SeedRandom(seed);
    terrain::Plys = plys;
    terrain::GenerateTerrain();
}

void PrintInfo(std::ostream& out, const std::optional<std::uint32_t>& seed) {
    using terrain::VertexGrid;
    const auto landscape = std::span(VertexGrid).first(terrain::VertexCount);
    const auto [lowest, highest] =
        std::ranges::minmax(landscape, {}, [](const terrain::TVertex& v) { return v.Z; });
    out << "plys " << int{terrain::GridDepth()} << "\n"
        << "vertices " << terrain::VertexCount << "\n"
        << "lowest " << lowest.Z << "\n"
        << "highest " << highest.Z << "\n";
    if (seed) out << "seed " << *seed << "\n";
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
    times.AddPass(took.passMs);
    if (took.writeMs) times.AddWrite(*took.writeMs);
}

// Makes the landscape: loaded from a file, or generated from the seed asked for or the clock's,
// which seed then names.
bool MakeLandscape(const CliOptions& options, std::optional<std::uint32_t>& seed, StageTimes& times,
                   CliFailure& failure) {
    if (!options.load) {
        seed = options.seed.value_or(terrain::ClockSeed());
        times.SetSource("generate", StageTimes::Time([&] {
                            Generate(options.plys.value_or(terrain::DefaultPlys), *seed);
                        }));
        return true;
    }
    terrain::FileError error;
    bool loaded = false;
    times.SetSource(
        "load", StageTimes::Time([&] { loaded = terrain::LoadLandscape(*options.load, &error); }));
    if (!loaded) {
        failure = {"cannot load " + options.load->string() + ": " + error.reason, ExitIoError};
        return false;
    }
    if (options.plys) terrain::Plys = *options.plys;
    // Refinement carries on the landscape's own lattice, all of it; a coarser --plys would drop
    // some of what it builds on.
    if (options.refine.value_or(0) > 0 && terrain::Plys < terrain::GridDepth()) {
        return Refuse(failure, "option --refine: " + options.load->string() + " holds " +
                                   std::to_string(terrain::GridDepth()) +
                                   " plys, and refinement carries on from all of them, not "
                                   "from --plys " +
                                   std::to_string(terrain::Plys));
    }
    return true;
}

bool SaveLandscape(const std::filesystem::path& file, StageTimes& times, CliFailure& failure) {
    terrain::FileError error;
    bool saved = false;
    times.AddWrite(StageTimes::Time([&] { saved = terrain::SaveLandscape(file, &error); }));
    if (saved) return true;
    failure = {"cannot save " + file.string() + ": " + error.reason, ExitIoError};
    return false;
}

// Draws each picture at its sea level, under one progress bar on a terminal when the whole job
// is long; stops at the first failure, naming its file. The sea level is as before afterwards.
bool DrawPictures(const CliOptions& options, const LandscapeOrigin& origin,
                  std::span<const SweepPicture> pictures, std::ostream& out, std::ostream& err,
                  StageTimes& times, CliFailure& failure) {
    const GuiSession gui;
    const render::qt::PictureSize size{options.width, options.height};
    const auto count = static_cast<std::int64_t>(pictures.size());
    const bool longPass = std::int64_t{size.width} * size.height * count >= LongPassPixels;
    render::NoProgress quiet;
    std::optional<ProgressBar> bar;
    if (longPass && IsTerminal(err)) {
        bar.emplace(err, static_cast<std::int32_t>(PictureSteps(options.outputFormat) * count));
    }
    render::Progress& progress = bar ? static_cast<render::Progress&>(*bar) : quiet;
    // Each picture sets its own sea level; the guard puts the run's back however the loop ends.
    const terrain::TerrainStateGuard restoreSeaLevel;
    const bool drawn = std::ranges::all_of(pictures, [&](const SweepPicture& picture) {
        terrain::SeaLevel = picture.seaLevel;
        OutputTimes took;
        const std::string description = Describe(origin, terrain::Plys, picture.seaLevel);
        if (!WritePicture(picture.file, options.outputFormat, description, size, progress, out,
                          took, failure)) {
            return false;
        }
        Record(times, took);
        return true;
    });
    if (bar) bar->Finish();
    return drawn;
}

// The whole run, step by step, until a step fails.
bool Run(std::span<const std::string> args, std::ostream& out, std::ostream& err,
         CliFailure& failure) {
    CliOptions options;
    if (!ParseOptions(args, options, failure) || !CheckSweep(options, failure) ||
        !CheckOutputs(options, failure)) {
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
            << options.load->string() << "\n";
    }

    terrain::SeaLevel = options.seaLevel;
    StageTimes times;
    std::optional<std::uint32_t> seed;
    if (!MakeLandscape(options, seed, times, failure)) return false;
    const LandscapeOrigin origin{seed, options.seaLevel};
    if (options.save && !SaveLandscape(*options.save, times, failure)) return false;
    if (options.info) {
        PrintInfo(out, seed);
        PrintWaterShare(out);
    }
    if (!RunExports(options, origin, out, failure)) return false;

    SelectDrawing(options);
    if (options.trace) {
        OutputTimes took;
        if (!WriteTrace(*options.trace, out, {options.width, options.height}, took, failure)) {
            return false;
        }
        Record(times, took);
    }
    const std::vector<SweepPicture> pictures = PicturesOf(options);
    if (!pictures.empty() && !DrawPictures(options, origin, pictures, out, err, times, failure)) {
        return false;
    }
    if (options.time) times.Print(err);
    return true;
}

}  // namespace

int RunCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    CliFailure failure;
    const bool ran = Run(args, out, err, failure);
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
