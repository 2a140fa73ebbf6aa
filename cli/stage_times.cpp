#include "cli/stage_times.h"

#include <array>
#include <charconv>

namespace cli {
namespace {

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
    if (!source_.empty()) PrintStage(err, source_, sourceMs_);
    if (passMs_) PrintStage(err, "pass", *passMs_);
    if (writeMs_) PrintStage(err, "write", *writeMs_);
}

}  // namespace cli
