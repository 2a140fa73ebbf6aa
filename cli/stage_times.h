#pragma once
// What --time reports: how long each stage of a run took, on the steady clock. The pass is the
// drawing of the landscape on the outputs' canvases (DrawSurface and DrawWalls, nothing else:
// no clearing, no encoding), summed over every picture and trace of the run; the writing covers
// the files made from them and the landscape file, if one is saved. A mesh and a heightmap have
// stages of their own, from the refinement they share to the sync and rename of their files.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>

namespace cli {

// Milliseconds on the steady clock since it was started or last restarted.
class Stopwatch {
public:
    void Restart() { start_ = Clock::now(); }
    double Milliseconds() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
};

// In the order --time prints them.
enum class Stage : std::uint8_t {
    Generate,
    Load,
    Refine,             // the lattice refined past the landscape, for either export
    MeshPlan,           // the solid planned: its points placed, its triangles counted
    MeshWrite,          // its triangles made again and encoded into the file
    MeshSync,           // the mesh's files synced and renamed into place
    HeightmapResample,  // the heights resampled onto the map's cells as grays
    HeightmapWrite,     // the grays encoded into the file
    HeightmapSync,      // the heightmap's files synced and renamed into place
    Pass,
    Write,
};
inline constexpr std::size_t StageCount = static_cast<std::size_t>(Stage::Write) + 1;

class StageTimes {
public:
    // Runs work and returns the time it took in milliseconds.
    template <typename Work>
    static double Time(Work&& work) {
        const Stopwatch stopwatch;
        work();
        return stopwatch.Milliseconds();
    }

    // Adds to the time of the stage before.
    void Add(Stage stage, double ms) {
        std::optional<double>& sum = ms_[static_cast<std::size_t>(stage)];
        sum = sum.value_or(0) + ms;
    }

    // One line for each stage that ran, in the order of Stage, each the stage's name and its
    // milliseconds with three decimals ("pass 35.214").
    void Print(std::ostream& err) const;

private:
    std::array<std::optional<double>, StageCount> ms_;
};

}  // namespace cli
