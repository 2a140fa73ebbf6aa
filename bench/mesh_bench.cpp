// Mesh exports as users run them: varnello-cli --plys 8 --seed 42 --refine 3..5 --export
// /dev/null in each format, beside the same refinement written as a .r16 heightmap, each the real
// program in a child process, timed by the CPU it used and measured by its peak resident memory.
// And the export of hostile landscapes beside a generated one's, in process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/mesh.h"
#include "export/solid.h"
#include "export/stl.h"
#include "terrain/landscape_file.h"
#include "terrain/settings.h"
#include "tests/support/landscapes.h"

namespace {

constexpr const char* Formats[] = {"stl", "obj", "ply", "glb"};

struct ChildCost {
    double seconds;  // user and system CPU
    double peakMb;   // the largest resident set
    bool ok;
};

// The command line with these arguments, its standard output thrown away.
ChildCost RunCli(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(VARNELLO_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {0, 0, false};
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Runs the command once an iteration, reporting its CPU time, its peak memory and its time per
// facet of the refined lattice (128 x 128 x 4^refine).
void Measure(benchmark::State& state, const std::vector<std::string>& args, std::int64_t refine) {
    double peak = 0, seconds = 0;
    for (auto _ : state) {
        const ChildCost cost = RunCli(args);
        if (!cost.ok) state.SkipWithError("the command failed");
        state.SetIterationTime(cost.seconds);
        seconds += cost.seconds;
        peak = std::max(peak, cost.peakMb);
    }
    const double facets = 128.0 * 128.0 * static_cast<double>(std::int64_t{1} << (2 * refine));
    state.counters["peak_MB"] = peak;
    state.counters["ns_per_facet"] =
        seconds * 1e9 / facets / static_cast<double>(state.iterations());
}

void BM_MeshExportCommand(benchmark::State& state) {
    const std::int64_t refine = state.range(1);
    Measure(state,
            {"--plys", "8", "--seed", "42", "--refine", std::to_string(refine), "--export",
             "/dev/null", "--format", Formats[state.range(0)]},
            refine);
}
BENCHMARK(BM_MeshExportCommand)
    ->ArgsProduct({{0, 1, 2, 3}, {3, 4, 5}})
    ->ArgNames({"format", "refine"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_R16HeightmapCommand(benchmark::State& state) {
    const std::int64_t refine = state.range(0);
    Measure(state,
            {"--plys", "8", "--seed", "42", "--refine", std::to_string(refine), "--heightmap",
             "/dev/null", "--format", "r16"},
            refine);
}
BENCHMARK(BM_R16HeightmapCommand)->DenseRange(3, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The STL of the landscape in memory, planned and written to a writer that keeps only a count.
void ExportStl(benchmark::State& state) {
    terrain::SeaLevel = 100;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<exporter::Solid> solid =
            exporter::Solid::Over(exporter::MeshDepth(), {});
        const auto count = [&bytes](std::string_view b) {
            bytes += b.size();
            return true;
        };
        if (!solid || !exporter::WriteStl(*solid, "a landscape", {count})) {
            state.SkipWithError("no solid");
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The STL of 8 plys, planned and written in process: the generated landscape (landscape 0);
// a hostile file whose vertices all sit at three points at the 16-bit limits, so that every
// facet covers the whole ground (1); and one whose vertices lie on two lines across the map, so
// that thousands of facets are slivers to repair (2).
void BM_LandscapeStl(benchmark::State& state) {
    switch (state.range(0)) {
    case 0:
        test_support::GenerateSeeded(8, 42);
        break;
    case 1:
        test_support::PutFacetsOverTheWholeGround(8, test_support::GroundLimits);
        break;
    default:
        if (!terrain::DecodeLandscape(
                test_support::LandscapeBytes(8, test_support::SliverLandscape(7)))) {
            state.SkipWithError("the landscape does not load");
        }
    }
    ExportStl(state);
}
BENCHMARK(BM_LandscapeStl)->DenseRange(0, 2)->ArgName("landscape")->Unit(benchmark::kMillisecond);

}  // namespace
