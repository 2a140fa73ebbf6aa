#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/counting_allocator.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "tests/support/landscapes.h"

namespace {

// An 8-ply landscape in a file of its own folder, removed at the end of the benchmark.
class LandscapeOnDisk {
public:
    LandscapeOnDisk() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnello-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        file_ = folder_ / "bench.vn";
        test_support::GenerateSeeded(8, 1);
    }
    LandscapeOnDisk(const LandscapeOnDisk&) = delete;
    LandscapeOnDisk& operator=(const LandscapeOnDisk&) = delete;
    ~LandscapeOnDisk() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

void SkipOnError(benchmark::State& state, const terrain::FileError& error) {
    state.SkipWithError(("landscape file: " + error.reason).c_str());
}

// A whole save: temporary file, write, rename over the last one.
void BM_SaveLandscape(benchmark::State& state) {
    const LandscapeOnDisk disk;
    terrain::FileError error;
    const bench::AllocationMeter meter;
    for (auto _ : state) {
        if (!terrain::SaveLandscape(disk.file(), &error)) SkipOnError(state, error);
    }
    meter.Report(state);
}
BENCHMARK(BM_SaveLandscape);

// A whole load: read, check, NewTerrain, take the records.
void BM_LoadLandscape(benchmark::State& state) {
    const LandscapeOnDisk disk;
    terrain::FileError error;
    if (!terrain::SaveLandscape(disk.file(), &error)) SkipOnError(state, error);
    const bench::AllocationMeter meter;
    for (auto _ : state) {
        if (!terrain::LoadLandscape(disk.file(), &error)) SkipOnError(state, error);
    }
    meter.Report(state);
}
BENCHMARK(BM_LoadLandscape);

}  // namespace
