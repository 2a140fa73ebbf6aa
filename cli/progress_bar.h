#pragma once
// A text progress bar for long work, on a terminal's standard error.

#include <cstdint>
#include <ostream>
#include <string_view>

#include "render/progress.h"

namespace cli {

// Whether the stream is the process's standard error and that is a terminal.
bool IsTerminal(const std::ostream& stream);

// Redraws "\rdrawing [####      ]  40%" whenever the percentage changes, the label before the bar
// naming the work. A pass tells its steps as the window's gauge counts them, facets; other work
// moves the bar to the steps it has reached. Finish ends the line.
class ProgressBar final : public render::Progress {
public:
    ProgressBar(std::ostream& out, std::string_view label, std::int64_t total)
        : out_(out), label_(label), total_(total) {}

    void StepProgress(std::uint16_t count) override { MoveTo(done_ + count); }
    // Never back: a step short of the last shown leaves the bar as it is.
    void MoveTo(std::int64_t done);
    void Finish();

private:
    std::ostream& out_;
    std::string_view label_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    int shown_ = -1;
};

}  // namespace cli
