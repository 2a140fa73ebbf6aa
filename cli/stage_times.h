#pragma once
// What --time reports: how long each stage of a run took, on the steady clock. The pass is the
// drawing of the landscape on the outputs' canvases (DrawSurface and DrawWalls, nothing else:
// no clearing, no encoding), summed over every picture and trace of the run; the writing covers
// the files made from them and the landscape file, if one is saved.

#include <chrono>
#include <optional>
#include <ostream>
#include <string_view>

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

class StageTimes {
public:
    // Runs work and returns the time it took in milliseconds.
    template <typename Work>
    static double Time(Work&& work) {
        const Stopwatch stopwatch;
        work();
        return stopwatch.Milliseconds();
    }

    // The making of the landscape: stage "generate" or "load".
    void SetSource(std::string_view stage, double ms) {
        source_ = stage;
        sourceMs_ = ms;
    }

    // Each adds to the time of its stage before.
    void AddPass(double ms) { passMs_ = passMs_.value_or(0) + ms; }
    void AddWrite(double ms) { writeMs_ = writeMs_.value_or(0) + ms; }

    // One line for each stage that ran, in the order generate or load, pass, write, each the
    // stage's name and its milliseconds with three decimals ("pass 35.214").
    void Print(std::ostream& err) const;

private:
    std::string_view source_;
    double sourceMs_ = 0;
    std::optional<double> passMs_;
    std::optional<double> writeMs_;
};

}  // namespace cli
