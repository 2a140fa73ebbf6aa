#pragma once
// The small pictures of the tool bar and the program's own icon, all drawn by us.

#include <QIcon>
#include <QImage>
#include <QString>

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

// The sizes in pixels at which the program's icon is rendered, for the window and, with the
// landscape file's icon, for installing: from a list's 16 to a file manager's largest 512, above
// the 256 up to which the icon theme draws the scalable pictures.
inline constexpr std::array<int, 9> VarnelloIconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

// The program's icon, drawn from its scalable picture at size x size pixels. Needs no
// application object, so the build can render the installed pictures with it.
QImage VarnelloIconImage(int size);

// Another icon's scalable picture, such as the landscape file's, drawn at size x size pixels as
// the program's icon is, for the build to render the installed pictures.
QImage SvgIconImage(const QString& file, int size);

// The largest of VarnelloIconSizes the window's icon offers the desktop.
inline constexpr int WindowIconSize = 64;

// The program's icon for its windows, at VarnelloIconSizes up to WindowIconSize.
QIcon VarnelloIcon();

}  // namespace ui
