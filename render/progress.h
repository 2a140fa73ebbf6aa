#pragma once
// How a pass reports how far it has got. The window implements it with its gauge; the command
// line with a progress bar or not at all.

#include <cstdint>

namespace render {

class Progress {
public:
    virtual ~Progress() = default;
    // Called once on entering every triangle three levels above the finest, with count 16: the
    // finest facets that triangle is about to draw.
    virtual void StepProgress(std::uint16_t count) = 0;
};

// For passes nobody watches.
class NoProgress final : public Progress {
public:
    void StepProgress(std::uint16_t) override {}
};

}  // namespace render
