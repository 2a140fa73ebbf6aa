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

class StageTimes {
public:
    // Runs work and returns the time it took in milliseconds.
    template <typename Work>
    static double Time(Work&& work) {
        const Clock::time_point start = Clock::now();
        work();
        return Milliseconds(Clock::now() - start);
    }

    // The making of the landscape: stage "generate" or "load".
    void SetSource(std::string_view stage, double ms) {
        source_ = stage;
        sourceMs_ = ms;
    }

    // Runs and times a pass, adding it to the passes before.
    template <typename Draw>
    void TimePass(Draw&& draw) {
        passMs_ = passMs_.value_or(0) + Time(draw);
        passEnd_ = Clock::now();
    }

    // Counts the time since the last pass ended as writing: the file made from what it drew.
    void AddWriteSincePass() { AddWrite(Milliseconds(Clock::now() - passEnd_)); }
    void AddWrite(double ms) { writeMs_ = writeMs_.value_or(0) + ms; }

    // One line for each stage that ran, in the order generate or load, pass, write, each the
    // stage's name and its milliseconds with three decimals ("pass 35.214").
    void Print(std::ostream& err) const;

private:
    using Clock = std::chrono::steady_clock;

    static double Milliseconds(Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }

    std::string_view source_;
    double sourceMs_ = 0;
    std::optional<double> passMs_;
    Clock::time_point passEnd_{};
    std::optional<double> writeMs_;
};

}  // namespace cli
