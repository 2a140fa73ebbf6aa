#include "cli/stage_times.h"

#include <array>
#include <charconv>
#include <string_view>

namespace cli {
namespace {

// By Stage.
constexpr std::array<std::string_view, StageCount> StageNames = {
    "generate",
    "load",
    "refine",
    "mesh-plan",
    "mesh-write",
    "mesh-sync",
    "heightmap-resample",
    "heightmap-write",
    "heightmap-sync",
    "pass",
    "write",
};

// to_chars, unlike printf, ignores the locale that Qt's application object installs, so the
// decimal point stays a point.
void PrintStage(std::ostream& err, std::string_view stage, double ms) {
    std::array<char, 32> number{};
    const auto end =
        std::to_chars(number.data(), number.data() + number.size(), ms, std::chars_format::fixed, 3)
            .ptr;
    err << stage << ' '
        << std::string_view(number.data(), static_cast<std::size_t>(end - number.data())) << '\n';
}

}  // namespace

void StageTimes::Print(std::ostream& err) const {
    for (std::size_t stage = 0; stage < StageCount; ++stage) {
        if (ms_[stage]) PrintStage(err, StageNames[stage], *ms_[stage]);
    }
}

}  // namespace cli
