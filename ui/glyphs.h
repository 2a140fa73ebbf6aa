#pragma once
// The small pictures of the tool bar and the program's own icon, all drawn by us.

#include <QIcon>
#include <QImage>

#include <array>
#include <cstdint>

namespace ui {

// The subjects of the tool-bar glyphs.
enum class ToolGlyphKind : std::uint8_t {
    NewPage,
    OpenFolder,
    Diskette,
    Printer,
    TwoPages,
    Information
};

// Side in pixels of a tool-bar glyph.
inline constexpr int GlyphSize = 20;

// A GlyphSize x GlyphSize picture of the subject, with a grayed, embossed second image for
// the disabled state.
QIcon ToolGlyph(ToolGlyphKind kind);

// The sizes in pixels at which the program's icon is rendered, for the window and for installing.
inline constexpr std::array<int, 8> VarnelloIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon, drawn from its scalable picture at size x size pixels. Needs no
// application object, so the build can render the installed pictures with it.
QImage VarnelloIconImage(int size);

// The largest of VarnelloIconSizes the window's icon offers the desktop.
inline constexpr int WindowIconSize = 64;

// The program's icon for its windows, at VarnelloIconSizes up to WindowIconSize.
QIcon VarnelloIcon();

}  // namespace ui
