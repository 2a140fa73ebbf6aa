#pragma once
// What the options dialog asks of the window it belongs to: its mode choice and its Redraw and
// Generate buttons act through these. The main window implements them.

#include <cstdint>

namespace ui {

class DisplayCommands {
public:
    // The mode, with the window's mode panel and buttons; no redraw.
    virtual void SetDrawMode(std::uint8_t m) = 0;
    // A new picture of the landscape in memory, or a restart of the one being drawn.
    virtual void DrawLandscape() = 0;
    // A new landscape at the depth in Plys; no redraw.
    virtual void GenerateLandscape() = 0;

protected:
    ~DisplayCommands() = default;
};

}  // namespace ui
