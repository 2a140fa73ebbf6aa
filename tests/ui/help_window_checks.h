#pragma once
// What the two help windows share in their tests: a snapshot of every module variable the
// program's windows could disturb, and the checks of showing and closing a help window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/colors.h"
#include "render/projection.h"
#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/settings.h"

namespace help_tests {

struct ModuleSnapshot {
    std::uint8_t plys = terrain::Plys;
    std::uint16_t gridSize = terrain::GridSize, rowCount = terrain::RowCount,
                  vertexCount = terrain::VertexCount;
    std::array<terrain::TVertex, terrain::MaxVertices> grid = terrain::VertexGrid;
    terrain::TVertexAddr cornerA = terrain::CornerA, cornerB = terrain::CornerB,
                         cornerC = terrain::CornerC;
    std::array<std::uint16_t, 9> amplitude = terrain::Amplitude;
    std::uint16_t seaLevel = terrain::SeaLevel;
    std::uint8_t drawMode = render::DrawMode, drawSpeed = render::DrawSpeed;
    std::array<render::TColor, 6> colors{render::LandColors.Pen,  render::LandColors.Brush,
                                         render::WaterColors.Pen, render::WaterColors.Brush,
                                         render::WallColors.Pen,  render::WallColors.Brush};
    std::int16_t outputWidth = render::OutputWidth, outputHeight = render::OutputHeight;
    bool drawing = render::Drawing, abortRequested = render::AbortRequested;

    void Restore() const {
        terrain::Plys = plys;
        terrain::GridSize = gridSize;
        terrain::RowCount = rowCount;
        terrain::VertexCount = vertexCount;
        terrain::VertexGrid = grid;
        terrain::CornerA = cornerA;
        terrain::CornerB = cornerB;
        terrain::CornerC = cornerC;
        terrain::Amplitude = amplitude;
        terrain::SeaLevel = seaLevel;
        render::DrawMode = drawMode;
        render::DrawSpeed = drawSpeed;
        render::LandColors = {colors[0], colors[1]};
        render::WaterColors = {colors[2], colors[3]};
        render::WallColors = {colors[4], colors[5]};
        render::OutputWidth = outputWidth;
        render::OutputHeight = outputHeight;
        render::Drawing = drawing;
        render::AbortRequested = abortRequested;
    }
};

// Puts every module variable back as it was when the test began.
class ModuleStateGuard {
public:
    ModuleStateGuard() = default;
    ModuleStateGuard(const ModuleStateGuard&) = delete;
    ModuleStateGuard& operator=(const ModuleStateGuard&) = delete;
    ~ModuleStateGuard() { saved_.Restore(); }

private:
    const ModuleSnapshot saved_;
};

// Field by field, so that a failure names what changed.
inline void ExpectUnchanged(const ModuleSnapshot& before) {
    const ModuleSnapshot now;
    EXPECT_EQ(now.plys, before.plys);
    EXPECT_EQ(now.gridSize, before.gridSize);
    EXPECT_EQ(now.rowCount, before.rowCount);
    EXPECT_EQ(now.vertexCount, before.vertexCount);
    EXPECT_TRUE(now.grid == before.grid);
    EXPECT_TRUE(now.cornerA == before.cornerA);
    EXPECT_TRUE(now.cornerB == before.cornerB);
    EXPECT_TRUE(now.cornerC == before.cornerC);
    EXPECT_EQ(now.amplitude, before.amplitude);
    EXPECT_EQ(now.seaLevel, before.seaLevel);
    EXPECT_EQ(now.drawMode, before.drawMode);
    EXPECT_EQ(now.drawSpeed, before.drawSpeed);
    EXPECT_EQ(now.colors, before.colors);
    EXPECT_EQ(now.outputWidth, before.outputWidth);
    EXPECT_EQ(now.outputHeight, before.outputHeight);
    EXPECT_EQ(now.drawing, before.drawing);
    EXPECT_EQ(now.abortRequested, before.abortRequested);
}

// Controls keep their designed places. A label may be wider than designed where its text needs
// it in this font, but it still covers its designed rectangle at the designed height.
inline void ExpectPlacedAsDesigned(const QWidget& control, const QRect& designed) {
    if (qobject_cast<const QLabel*>(&control) == nullptr) {
        EXPECT_EQ(control.geometry(), designed);
        return;
    }
    EXPECT_TRUE(control.geometry().contains(designed))
        << "at " << control.x() << "," << control.width();
    EXPECT_EQ(control.y(), designed.y());
    EXPECT_EQ(control.height(), designed.height());
}

// No label of window cuts off its text: a wrapped one has the height for its lines, any other
// the width for its longest line.
inline void ExpectEveryLabelShowsItsWholeText(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;  // a picture
        SCOPED_TRACE(label->objectName().toStdString());
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LE(label->sizeHint().width(), label->width());
        }
    }
}

// What the Help menu's handlers do: show the window without blocking and bring it to the front.
inline void ShowInFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

inline int VisibleWindowsNamed(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [&](QWidget* w) {
        return w->isVisible() && w->objectName() == name;
    }));
}

// Choosing the command a second time, after going back to the main window, brings the one
// window to the front again instead of opening another.
inline void ExpectShowingTwiceLeavesOneWindowInFront(QWidget& help) {
    QWidget mainWindow;
    ShowInFront(mainWindow);
    ShowInFront(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    ShowInFront(mainWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    ShowInFront(help);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&help));
    EXPECT_EQ(VisibleWindowsNamed(help.objectName()), 1);
    help.hide();
}

// OK hides the window and changes nothing in the program; the window shows again as it was.
inline void ExpectOkHidesAndLeavesTheProgramAlone(QWidget& help) {
    ShowInFront(help);
    const ModuleSnapshot before;
    QTest::mouseClick(help.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
    ExpectUnchanged(before);
    ShowInFront(help);
    EXPECT_TRUE(help.isVisible());
    help.hide();
}

}  // namespace help_tests
