#pragma once
// A text progress bar for a long pass, on a terminal's standard error.

#include <cstdint>
#include <ostream>

#include "render/progress.h"

namespace cli {

// Whether the stream is the process's standard error and that is a terminal.
bool IsTerminal(const std::ostream& stream);

// Redraws "\rdrawing [####      ]  40%" whenever the percentage changes, counting facets as the
// window's gauge does; Finish ends the line.
class ProgressBar final : public render::Progress {
public:
    ProgressBar(std::ostream& out, std::int32_t facetTotal) : out_(out), facetTotal_(facetTotal) {}

    void StepProgress(std::uint16_t count) override;
    void Finish();

private:
    std::ostream& out_;
    std::int32_t facetTotal_;
    std::int32_t facetsDone_ = 0;
    int shown_ = -1;
};

}  // namespace cli
