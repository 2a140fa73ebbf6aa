#pragma once
// The main window and its options dialog, shown on the offscreen platform, with what the tests
// need to watch and steer them: every pass drawn through a canvas that also writes the pass's
// trace, a hook called at each shape drawn (from which tests post what a user would do, so that
// it runs at the window's next event-processing point), and the dialogs answered by a script.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/colors.h"
#include "render/pass.h"
#include "render/projection.h"
#include "render/qt/picture.h"
#include "render/trace_canvas.h"
#include "terrain/grid.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/terrain_state_guard.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/window_settings.h"

namespace ui_test {

// The one runner of the test program; the application reports exceptions through it too.
ScriptedDialogs& Dialogs();

// Runs action at the next point where the event loop gets control, as a user's input would.
inline void Post(std::function<void()> action) {
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// Where a part of a scroll bar (arrow, track, thumb) lies on the screen now.
inline QRect ScrollBarPart(const QScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// A click on a part of a scroll bar: the action starts at the press and ends at the release.
inline void ClickScrollBar(QScrollBar& bar, QStyle::SubControl part) {
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, ScrollBarPart(bar, part).center());
}

// One pass as the window drew it: its trace (the clear before a screen pass included) and how
// many shapes it drew.
struct Pass {
    std::ostringstream trace;
    int shapes = 0;
};

// Paints through the window's own canvas and writes the trace beside it.
class TeeCanvas final : public render::Canvas {
public:
    TeeCanvas(render::Canvas& paint, Pass& pass, std::function<void()> onShape)
        : paint_(paint), trace_(pass.trace), pass_(pass), onShape_(std::move(onShape)) {}

    void SetPenColor(render::TColor color) override {
        paint_.SetPenColor(color);
        trace_.SetPenColor(color);
    }
    void SetBrushColor(render::TColor color) override {
        paint_.SetBrushColor(color);
        trace_.SetBrushColor(color);
    }
    void SetSolidBrush() override { paint_.SetSolidBrush(); }
    void Polyline(std::span<const render::ScreenPoint> points) override {
        paint_.Polyline(points);
        trace_.Polyline(points);
        Drawn();
    }
    void Polygon(std::span<const render::ScreenPoint> points) override {
        paint_.Polygon(points);
        trace_.Polygon(points);
        Drawn();
    }
    void FillRect(int left, int top, int right, int bottom) override {
        paint_.FillRect(left, top, right, bottom);
    }

private:
    void Drawn() {
        ++pass_.shapes;
        if (onShape_) onShape_();
    }

    render::Canvas& paint_;
    render::TraceCanvas trace_;
    Pass& pass_;
    std::function<void()> onShape_;
};

// The trace a pass of the current landscape and settings writes at this size, with the
// colour set in force, drawn on nothing but the trace.
inline std::string FreshTrace(std::int16_t height, std::int16_t width) {
    std::ostringstream out;
    render::TraceCanvas canvas(out);
    render::NoProgress progress;
    render::DrawScene(canvas, progress, height, width);
    return out.str();
}

// Traces are long; a mismatch is shown by its first differing line.
inline testing::AssertionResult SameTrace(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (moreA != moreE || lineA != lineE) {
            return testing::AssertionFailure()
                   << "line " << line << ": \"" << (moreA ? lineA : "(end)") << "\", expected \""
                   << (moreE ? lineE : "(end)") << "\"";
        }
    }
}

class WindowTest : public testing::Test {
protected:
    WindowTest()
        : window(Dialogs(), {QStringLiteral("varnello")},
                 [this](render::Canvas& drawing) {
                     passes.push_back(std::make_unique<Pass>());
                     const std::size_t index = passes.size() - 1;
                     return std::make_unique<TeeCanvas>(drawing, *passes.back(), [this, index] {
                         if (OnShape) OnShape(index, passes[index]->shapes);
                     });
                 }),
          options(window, &window) {
        Dialogs().Reset();
        window.AttachWindows(options, aboutBox, keyboardHelp);
        window.show();
        // The first resize generates the first landscape and draws it.
        QCoreApplication::processEvents();
    }
    ~WindowTest() override { Dialogs().Reset(); }

    template <typename T = QWidget>
    T* Find(const QString& name) const {
        T* child = window.findChild<T*>(name);
        if (!child) child = options.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    QString Text(const char* label) const { return Find<QLabel>(QLatin1String(label))->text(); }
    // The name of the pressed button of a group, or nothing when none is pressed.
    QString Pressed(const char* group) const {
        QAbstractButton* button = Find<QButtonGroup>(QLatin1String(group))->checkedButton();
        return button ? button->objectName() : QString();
    }
    // The picture control's size in device pixels, which the window draws its picture at.
    QSize PictureSize() const {
        const QWidget* image = Find(QStringLiteral("Image"));
        return image->size() * image->devicePixelRatioF();
    }
    std::string LastTrace() const { return passes.back()->trace.str(); }
    // The trace a screen pass of the current state writes now, the clear before it included.
    std::string FreshScreenTrace() const {
        render::UseScreenColors();
        const QSize size = PictureSize();
        std::ostringstream out;
        render::TraceCanvas canvas(out);
        render::NoProgress progress;
        render::qt::DrawPicture(
            canvas, progress,
            {static_cast<std::int16_t>(size.width()), static_cast<std::int16_t>(size.height())});
        return out.str();
    }

    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    ui::WindowSettingsGuard windowGuard;
    QWidget aboutBox;
    QWidget keyboardHelp;
    ui::TVarnello window;
    ui::TOptionsDlg options;
    std::vector<std::unique_ptr<Pass>> passes;
    // Called at each shape drawn with the pass's index and its shapes so far.
    std::function<void(std::size_t pass, int shapes)> OnShape;
};

}  // namespace ui_test
