/*
 * Turns a running step count into a whole percentage and draws it over one terminal line; the last
 * percentage shown decides both whether to redraw and whether a line needs ending.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace cli {
namespace {

constexpr int BarWidth = 40;

}  // namespace

bool IsTerminal(const std::ostream& stream) {
    return &stream == &std::cerr && ::isatty(STDERR_FILENO);
}

void ProgressBar::MoveTo(std::int64_t done) {
    done_ = std::clamp(done, done_, total_);
    const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 100;
    if (percent == shown_) return;
    shown_ = percent;
    // Rounds down: 99% fills 39 of the 40 cells, so only 100% fills the bar.
    const int filled = percent * BarWidth / 100;
    const std::string percentText = std::to_string(percent);
    out_ << '\r' << label_ << " [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(BarWidth - filled), ' ') << "] "
         << std::string(3 - percentText.size(), ' ') << percentText << "%" << std::flush;
}

void ProgressBar::Finish() {
    // Still -1 if nothing was drawn, and then no stray newline is written.
    if (shown_ >= 0) out_ << "\n" << std::flush;
}

}  // namespace cli
