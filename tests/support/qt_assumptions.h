/*
 * Keeps a compile-time table of Qt behaviours and turns chosen rows into text for a failing test.
 * An enumerator's value is the index of its row, so a lookup is a plain array access with no
 * search, and two static assertions check that pairing while compiling. A test passes one
 * enumerator or a list of them to QtAssumptionTrace, which formats the matching rows with the
 * version of the running Qt. The code here asks Qt for nothing but that version, so whether a row
 * still holds is for the tests that cite it to find out.
 */
#pragma once
// What our code takes from Qt's habits rather than from its promises: rules and limits that Qt
// keeps without documenting them, found by trying the Qt named beside each. Every one is written
// here once, with the code that relies on it, and that code names it. The tests that hold an
// assumption to the Qt installed put QtAssumptionTrace in their failure, so that a new Qt that
// breaks one is named as the cause, beside the Qt the assumption was found on.

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace test_support {

// The values run from 0 without gaps because none is set by hand, and each serves as an index into
// QtAssumptions. An enumerator put in, moved or taken out needs the same change to its row.
enum class QtAssumption : std::uint8_t {
    // The truncation shows in the sums: a slope of 1/3 is 21845 in 16.16 (65536 / 3 = 21845.33),
    // its half is 10922, and three rows add up to 65535, one unit short of a whole pixel.
    AliasedFill,
    CosmeticOutline,
    OutlineClip,
    PainterOnImageBits,
    OffscreenButtonFace,
    // The two figures are dots an inch divided by 0.0254 metres: 96 gives 3779.5, rounded to 3780,
    // and 100 gives 3937.
    OffscreenResolution,
    // By this layout a picture 3 pixels wide and 2 high has rows of 9 bytes padded to 12, so its
    // file takes 54 + 2 * 12 = 78 bytes.
    BmpLayout,
    // The limit is on the whole file, header and row padding included. 20000 by 20000 pixels take
    // 1200000054 bytes and fit; 30000 by 30000 would take 2700000054 and are refused.
    BmpSizeLimit,
    // Entries of one fixed size let an object's entry be found by arithmetic: in a table that
    // starts at object 0, the one for object 5 begins 100 bytes after the first.
    PdfTable,
    PdfSameBytes,
    // At a resolution of 96, 960 pixels are written as 254 mm, which a viewer taking 96 pixels to
    // the inch turns back into 960.
    SvgSize,
    ImageWithoutMemory,
    NoDisplay,
    PageSetUpWarning,
    FileDialogListing,
};

struct QtAssumptionEntry {
    QtAssumption assumption;
    std::string_view name;
    // Compared with the running version as text, so it has to be spelled in full: "6.4" would not
    // match "6.4.2".
    std::string_view foundOn;  // the qVersion() it was found on
    // Written without a final full stop, like reliedOnBy, since the trace adds one after each.
    std::string_view qtDoes;
    std::string_view reliedOnBy;
};

// Being constexpr, the rows can be read by the static assertions below; being inline, the table is
// one object however many sources include it.
inline constexpr QtAssumptionEntry QtAssumptions[] = {
    {QtAssumption::AliasedFill, "aliased fill", "6.4.2",
     "QPainter fills a polygon without antialiasing by the odd-even rule at the centre of each "
     "row: every edge that is not horizontal steps in 16.16 fixed point from its upper end, by "
     "its slope truncated toward zero, first crossing its upper row half a slope (rounded down) "
     "from that end, and a row is filled from the pixel a crossing rounds to up to the next "
     "crossing's, excluded; fillRect of a QRect covers its pixels and no more",
     "render/raster/span_fill.cpp, with which the image canvas (render/qt/image_canvas.cpp) fills "
     "the window's, the command line's and the about box's pictures"},
    {QtAssumption::CosmeticOutline, "one-pixel cosmetic outline", "6.4.2",
     "QPainter's aliased cosmetic pen one pixel wide walks each segment of a polyline or of a "
     "polygon's outline along its major axis by its truncated 16.16 slope, and settles the "
     "pixels of its ends and joints by the rules at the head of render/raster/outline.cpp",
     "render/raster/outline.cpp, with which the image canvas outlines facets"},
    {QtAssumption::OutlineClip, "what is clipped", "6.4.2",
     "QPainter walks an outline whose points lie at most a pixel outside the image as if nothing "
     "were clipped, and clips one that reaches further, walking it again from where it enters, "
     "which moves pixels; a clip rectangle equal to the image changes no pixel",
     "render/raster/outline.h (StrokePolyline) and render/qt/image_canvas.cpp, which leaves the "
     "outlines that reach further to a painter clipped to the image"},
    {QtAssumption::PainterOnImageBits, "painting in place", "6.4.2",
     "a QPainter on a QImage draws at once into the pixel buffer that bits() gave before it "
     "began, so writes into that buffer and the painter's drawing land in the order they are made",
     "render/qt/image_canvas.cpp, which mixes its own pixels with a painter's on one image"},
    {QtAssumption::OffscreenButtonFace, "offscreen button face", "6.4.2",
     "on the offscreen platform the application palette's Button colour is #efefef",
     "render/qt/picture.h (OffscreenButtonFace), the button face of a picture drawn without an "
     "application, so that varnello-cli, which draws its bitmaps without one where the platform "
     "would be the offscreen one (cli/output.h, GuiSession), clears every picture to the same "
     "gray on every machine"},
    {QtAssumption::OffscreenResolution, "offscreen resolution", "6.4.2",
     "on the offscreen platform a new QImage has 3780 dots a metre (the screen's 96 dots an "
     "inch), which Qt's BMP writer records in its header; without an application it has 3937 "
     "(100 dots an inch)",
     "cli/output.h (OffscreenDotsPerMeter), which a BMP drawn without an application is given, so "
     "that its bytes are those drawn under the offscreen platform"},
    {QtAssumption::BmpLayout, "BMP layout", "6.4.2",
     "Qt's BMP writer writes a QImage::Format_RGB32 image as 24 bits a pixel, each row padded to "
     "a multiple of four bytes, after a header of 54 bytes and no palette",
     "cli/output.cpp (BmpFileSize), by which cli/output_check.cpp weighs a .bmp before drawing"},
    {QtAssumption::BmpSizeLimit, "BMP size limit", "6.4.2",
     "Qt's BMP writer refuses an image whose file would take more than 2147483647 bytes "
     "(2^31 - 1) and writes every smaller one",
     "cli/output.h (MaxBmpFileSize), by which cli/output_check.cpp refuses --size for a .bmp "
     "before anything is drawn"},
    {QtAssumption::PdfTable, "PDF cross-reference table", "6.4.2",
     "Qt's PDF writer puts a /CreationDate string in the document's information dictionary and "
     "ends the file with one cross-reference table of one section from object 0, its entries 20 "
     "bytes each, the trailer right after it, then startxref, the table's offset and %%EOF",
     "cli/pdf_date.cpp (SetPdfCreationDate), which moves the table's offsets with the date, and "
     "ui/main_window_file.cpp (PdfIsWhole), which holds a printed page to its end"},
    {QtAssumption::PdfSameBytes, "PDF bytes", "6.4.2",
     "Qt's PDF writer gives the same bytes for the same drawing on every run, but for its "
     "creation date: no document ID and no other date",
     "cli/pdf_date.h, by which a PDF written under SOURCE_DATE_EPOCH is the same on every run"},
    {QtAssumption::SvgSize, "SVG size", "6.4.2",
     "QSvgGenerator writes a document's width and height in millimetres, its size converted at "
     "the resolution it was given",
     "cli/output.cpp (PictureDrawing::Svg), whose resolution of 96 makes a picture show at its "
     "size in pixels in viewers that take 96 pixels to the inch"},
    {QtAssumption::ImageWithoutMemory, "image without memory", "6.4.2",
     "a QImage made at a size whose pixels cannot be allocated is a null image, and nothing is "
     "thrown",
     "ui/main_window_drawing.cpp (NewBitmap), by which a view too large for the memory keeps its "
     "picture"},
    {QtAssumption::NoDisplay, "no display", "6.4.2",
     "a QGuiApplication that can open no platform, as where no display answers, says why in "
     "warnings and then in a fatal message, each through the installed message handler, before "
     "it aborts",
     "ui/program.cpp (StartApplication), which answers the fatal message with a sentence of its "
     "own and exit status 1"},
    {QtAssumption::PageSetUpWarning, "page set-up warning", "6.4.2",
     "QPageSetupDialog, made outside Windows and macOS for a printer that prints to PDF, warns "
     "\"QPageSetupDialog: Cannot be used on non-native printers\" and sets up that printer's page "
     "all the same",
     "ui/main_window_file.cpp (MakePageSetupDialog), which drops that one message"},
    {QtAssumption::FileDialogListing, "file dialog's listing", "6.4.2",
     "Qt's own QFileDialog lists folders through a QFileSystemModel among its children, whose "
     "root path changes when a folder is entered, also by its name and Return, and completes "
     "typed names through a QCompleter among them, whose list it leaves on the screen, empty, "
     "after a folder is entered by its name",
     "ui/main_window.cpp (MakeFileDialog), which hides that list when the root path changes"},
};

// Counted from the rows, not from the enumeration, so the loop below cannot run past the table.
inline constexpr std::size_t QtAssumptionCount = std::size(QtAssumptions);

// Each assumption is its own entry's index, so that the list and the enumeration cannot drift.
constexpr bool ListedInOrder() {
    for (std::size_t k = 0; k < QtAssumptionCount; ++k) {
        // With the rows of BmpLayout and BmpSizeLimit swapped, row 6 would hold the value 7 and
        // the check would fail there. A row left out of the middle fails the same way, as the
        // later ones move up by one.
        if (static_cast<std::size_t>(QtAssumptions[k].assumption) != k) return false;
    }
    return true;
}
static_assert(ListedInOrder());
// Catches what the order check cannot: without its last row the table would still be in order, but
// with 14 rows against 14 + 1. An enumerator added at the end, with its row, has to replace
// FileDialogListing here.
static_assert(QtAssumptionCount == static_cast<std::size_t>(QtAssumption::FileDialogListing) + 1);

// What the image canvas takes from QPainter, which every comparison of its pictures with the
// painter's holds.
inline constexpr std::initializer_list<QtAssumption> ImageCanvasAssumptions = {
    QtAssumption::AliasedFill, QtAssumption::CosmeticOutline, QtAssumption::OutlineClip,
    QtAssumption::PainterOnImageBits};

// One line per assumption, for SCOPED_TRACE or after an assertion: which one fails, the Qt it was
// found on and the Qt running now, what Qt was found to do and the code that relies on it.
inline std::string QtAssumptionTrace(std::initializer_list<QtAssumption> assumptions) {
    // qVersion() gives the version of the Qt library loaded at run time, which may differ from the
    // one compiled against.
    const std::string_view running = qVersion();
    std::string text;
    for (const QtAssumption assumption : assumptions) {
        // The index has no check at run time; it relies on the assertions above and on the
        // argument being a named enumerator.
        const QtAssumptionEntry& entry = QtAssumptions[static_cast<std::size_t>(assumption)];
        // When both versions are "6.4.2" the extra clause points away from Qt; when they differ it
        // is empty, and the two versions side by side suggest the change of Qt as the cause.
        text.append("Qt assumption \"")
            .append(entry.name)
            .append("\" (found on Qt ")
            .append(entry.foundOn)
            .append(", tested on Qt ")
            .append(running)
            .append(running == entry.foundOn ? ", the same, so the fault is more likely ours" : "")
            .append("): ")
            .append(entry.qtDoes)
            .append(". Relied on by ")
            .append(entry.reliedOnBy)
            .append(".\n");
    }
    return text;
}

inline std::string QtAssumptionTrace(QtAssumption assumption) {
    // The braces matter: for a braced argument the overload taking an initializer_list is
    // preferred, so this does not call itself. That overload must stay declared above, or this
    // function would be the only one found.
    return QtAssumptionTrace({assumption});
}

}  // namespace test_support
