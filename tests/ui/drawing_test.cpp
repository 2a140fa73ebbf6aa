#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "render/polygon.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "tests/support/image_difference.h"
#include "tests/support/painter_picture.h"
#include "tests/support/qt_assumptions.h"
#include "tests/ui/window_fixture.h"

namespace {

using ui_test::Dialogs;
using ui_test::Post;
using ui_test::WindowTest;

// AddressSanitizer maps terabytes of shadow memory, which no limit on the address space leaves it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// While it lives, the process may map only headroom bytes more than it has mapped now, so a
// larger allocation fails as on a machine without the memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t headroom) {
        ::getrlimit(RLIMIT_AS, &before_);
        const rlimit limit{Mapped() + headroom, before_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &before_); }

private:
    // The first field of /proc/self/statm: the pages mapped.
    static rlim_t Mapped() {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    }

    rlimit before_{};
};

std::vector<int> Steps(int first, int last, int by) {
    std::vector<int> values;
    for (int v = first; v <= last; v += by) values.push_back(v);
    return values;
}

class GaugeTest : public WindowTest {
protected:
    GaugeTest() : gauge(Find<QProgressBar>("DrawProgress")) {
        QObject::connect(gauge, &QProgressBar::valueChanged, gauge, [this](int value) {
            // Every pass starts the gauge at 0; the steps are what follows.
            if (value != 0) shown.push_back(value);
        });
    }
    // Draws a new landscape of this depth at this speed and keeps what the gauge showed.
    void Pass(std::uint8_t plys, std::uint8_t speed) {
        window.SetPlys(plys);
        window.GenerateLandscape();
        ui::DrawSpeed = speed;
        shown.clear();
        window.DrawLandscape();
    }

    QProgressBar* gauge;
    std::vector<int> shown;
};

TEST_F(GaugeTest, MovesByTheStepOfTheDisplaySpeed) {
    struct Case {
        std::uint8_t plys;
        std::uint8_t speed;  // 0 low, 1 medium, 2 high
        std::vector<int> shown;
    };
    const std::vector<int> sixteenths = {6,  12, 18, 25, 31, 37, 43, 50,
                                         56, 62, 68, 75, 81, 87, 93, 100};
    const Case cases[] = {
        {1, 2, {}},                 // no level-3 triangle: the gauge never moves
        {2, 0, {}},                 // not even at the lowest speed
        {3, 2, {100}},              // the only step goes straight to 100
        {4, 0, {25, 50, 75, 100}},  // four calls, each a step at every speed
        {4, 2, {25, 50, 75, 100}},
        {5, 0, sixteenths},                            // every call moves at 1 %
        {5, 1, sixteenths},                            // and at 5 %
        {5, 2, {12, 25, 37, 50, 62, 75, 87, 100}},     // every other call at 10 %
        {6, 2, {10, 20, 31, 42, 53, 64, 75, 85, 95}},  // hidden without showing 100
        {7, 0, Steps(1, 100, 1)},
        {7, 1, Steps(5, 100, 5)},
        {7, 2, Steps(10, 100, 10)},
        {8, 2, Steps(10, 100, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plys " << int{c.plys} << ", speed " << int{c.speed});
        Pass(c.plys, c.speed);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(gauge->isVisible());
    }
}

TEST_F(GaugeTest, SixPlysShowSixtyFourValuesAtLowAndEighteenAtMedium) {
    Pass(6, 0);
    EXPECT_EQ(shown.size(), 64u);
    Pass(6, 1);
    EXPECT_EQ(shown.size(), 18u);
}

TEST_F(GaugeTest, IsShownAtZeroWithBusyCursorAndStatusTextWhileAPassRuns) {
    struct Seen {
        bool visible;
        int value;
        QString status;
        bool busy;
    };
    for (const std::uint8_t plys : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{7}}) {
        SCOPED_TRACE(testing::Message() << "plys " << int{plys});
        std::vector<Seen> seen;
        OnShape = [&](std::size_t pass, int shapes) {
            if (pass + 1 != passes.size() || shapes != 1) return;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            seen.push_back({gauge->isVisible(), gauge->value(), Text("DebugPnl"),
                            cursor && cursor->shape() == Qt::BusyCursor});
        };
        Pass(plys, 2);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].visible);
        EXPECT_EQ(seen[0].value, 0);
        EXPECT_EQ(seen[0].status, "Drawing");
        EXPECT_TRUE(seen[0].busy);
        EXPECT_FALSE(gauge->isVisible());
        EXPECT_EQ(Text("DebugPnl"), "");
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(GaugeTest, SpeedChosenDuringAPassTakesEffectAtItsNextStep) {
    options.show();
    QAbstractButton* low = Find<QButtonGroup>("DisplaySpeedItems")->button(0);
    bool chosen = false;
    OnShape = [&](std::size_t, int) {
        if (chosen || gauge->value() != 10) return;
        chosen = true;
        // On the item's circle: the rest of its row takes no clicks.
        Post([&] {
            QTest::mouseClick(low, Qt::LeftButton, Qt::NoModifier, QPoint(8, low->height() / 2));
        });
    };
    Pass(7, 2);
    // Chosen at the step to 20 %, from where the gauge moves by 1 %.
    std::vector<int> expected = Steps(20, 100, 1);
    expected.insert(expected.begin(), 10);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ui::DrawSpeed, 0);
}

// Commands given while a pass runs reach the window at the pass's event-processing points; each
// asks for a redraw, which abandons the pass there and starts it again once.
TEST_F(WindowTest, RequestsDuringOnePassGiveOneRestartWithAllTheirChanges) {
    auto* slider = Find<QScrollBar>("SeaLevelSldr");
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass != 1 || shapes != 200) return;
        Post([&] { QTest::keyClick(&window, 'f'); });
        Post([&] { QTest::mouseClick(Find<QToolButton>("Ply5"), Qt::LeftButton); });
        Post([&] { ui_test::ClickScrollBar(*slider, QStyle::SC_ScrollBarAddLine); });
    };
    window.DrawLandscape();
    // The first picture, the interrupted pass and its one restart.
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(render::DrawMode, render::FilledMode);
    EXPECT_EQ(terrain::Plys, 5);
    EXPECT_EQ(terrain::GridSize, 16);
    EXPECT_EQ(terrain::SeaLevel, 90);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    EXPECT_FALSE(render::Drawing);
    EXPECT_FALSE(render::AbortRequested);
    // The pixels too: an uninterrupted pass paints the same picture.
    const QImage restarted = window.Picture().copy();
    window.DrawLandscape();
    EXPECT_EQ(window.Picture(), restarted);
}

TEST_F(WindowTest, NewLandscapeOfAnotherDepthDuringAPassIsDrawnWhole) {
    struct Case {
        std::uint8_t plys;  // of the pass that is interrupted
        int shapes;         // drawn when the key is posted
        char key;
        std::uint16_t gridSize;
    };
    constexpr Case cases[] = {
        {7, 100, '3', 4},   // to a smaller grid: the old addresses lie beyond it
        {4, 10, '8', 128},  // to a larger one
        {6, 300, ' ', 32},  // the same depth, new heights
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        window.SetPlys(c.plys);
        window.GenerateLandscape();
        const std::size_t first = passes.size();
        int shapesWhenHandled = -1;
        OnShape = [&](std::size_t pass, int shapes) {
            if (pass == first && shapes == c.shapes) {
                Post([&] {
                    QTest::keyClick(&window, c.key);
                    shapesWhenHandled = passes[first]->shapes;
                });
            }
        };
        window.DrawLandscape();
        ASSERT_EQ(passes.size(), first + 2);
        // The interrupted pass drew nothing more after the handler had changed the grid.
        EXPECT_EQ(passes[first]->shapes, shapesWhenHandled);
        EXPECT_EQ(terrain::GridSize, c.gridSize);
        EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    }
}

TEST_F(WindowTest, ResizeDuringAPassRestartsItAtTheNewSizeWithTheSameLandscape) {
    const auto grid = terrain::VertexGrid;
    struct Seen {
        QSize picture, bitmap, output;
        bool abortRequested = false;
        int shapes = 0;
    } seen;
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass != 1 || shapes != 100) return;
        Post([&] {
            window.resize(500, 380);
            seen = {PictureSize(), window.Picture().size(),
                    QSize(render::OutputWidth, render::OutputHeight), render::AbortRequested,
                    passes[1]->shapes};
        });
    };
    window.DrawLandscape();
    ASSERT_EQ(passes.size(), 3u);
    // The resize took effect at once: bitmap and output size follow the picture, and the pass
    // drew nothing more after the point where the resize came in.
    EXPECT_EQ(seen.bitmap, seen.picture);
    EXPECT_EQ(seen.output, seen.picture);
    EXPECT_TRUE(seen.abortRequested);
    EXPECT_EQ(passes[1]->shapes, seen.shapes);
    EXPECT_EQ(seen.picture, PictureSize());
    EXPECT_EQ(window.Picture().size(), PictureSize());
    EXPECT_EQ(render::OutputWidth, PictureSize().width());
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    EXPECT_TRUE(terrain::VertexGrid == grid);
}

TEST_F(WindowTest, ResizeRedrawsTheSameLandscapeAtTheNewSize) {
    const auto grid = terrain::VertexGrid;
    window.resize(520, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(passes.size(), 2u);
    EXPECT_TRUE(terrain::VertexGrid == grid);
    EXPECT_EQ(window.Picture().size(), PictureSize());
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

// The window draws its picture with its own image canvas, each pass over whatever the passes
// and resizes before it left; whatever came before, the picture must be QPainter's.
TEST_F(WindowTest, PictureHasThePaintersPixelsWhateverCameBefore) {
    struct Case {
        const char* name;
        std::function<void(ui::TVarnello&)> change;
    };
    const Case cases[] = {
        {"the first picture", [](ui::TVarnello&) {}},
        {"rendered", [](ui::TVarnello& w) { QTest::keyClick(&w, 'r'); }},
        {"filled", [](ui::TVarnello& w) { QTest::keyClick(&w, 'f'); }},
        // Rendered again, over a filled picture of the same landscape.
        {"rendered again", [](ui::TVarnello& w) { QTest::keyClick(&w, 'r'); }},
        // Dry land from edge to edge, then nearly all water: coasts and walls at their extremes.
        {"sea level 0",
         [](ui::TVarnello& w) {
             terrain::SeaLevel = 0;
             w.DrawLandscape();
         }},
        {"sea level 5000",
         [](ui::TVarnello& w) {
             terrain::SeaLevel = 5000;
             w.DrawLandscape();
         }},
        // A new bitmap at another size, smaller and then larger.
        {"smaller", [](ui::TVarnello& w) { w.resize(300, 260); }},
        {"larger", [](ui::TVarnello& w) { w.resize(760, 590); }},
        {"deepest grid", [](ui::TVarnello& w) { QTest::keyClick(&w, '8'); }},
        // After a print the clear reaches to the page's size, far past the picture.
        {"cleared as after a print",
         [](ui::TVarnello& w) {
             render::OutputWidth = 4961;
             render::OutputHeight = 7016;
             w.DrawLandscape();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(window);
        QCoreApplication::processEvents();
        const QImage expected = test_support::PainterPicture(PictureSize(), window.Palette());
        EXPECT_EQ(test_support::FirstDifference(window.Picture(), expected), "")
            << test_support::QtAssumptionTrace(test_support::ImageCanvasAssumptions);
    }
}

// A view too large for a picture, for 16-bit coordinates or for the memory there is, warns and
// leaves the picture and the landscape as they were; the window draws on at the old size until a
// resize fits.
TEST_F(WindowTest, AViewTooLargeForAPictureWarnsAndKeepsThePictureAndTheLandscape) {
    struct Case {
        const char* why;
        QSize window;
        bool limitMemory;  // to less than the picture needs
        const char* reason;
    };
    const Case cases[] = {
        {"wider than 16-bit coordinates reach",
         {40000, 300},
         false,
         "a picture is at most 32767 pixels wide and high"},
        {"more pixels than the memory holds", {16000, 12000}, true, "not enough memory"},
    };
    const QSize designed = window.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.limitMemory && Sanitized) continue;
        Dialogs().messages.clear();
        const QImage picture = window.Picture().copy();
        const auto grid = terrain::VertexGrid;
        // Also over the redraws that follow: the window of the platform, as large, cannot be
        // allocated either, and must not be once the limit is lifted.
        std::optional<AddressSpaceLimit> limit;
        if (c.limitMemory) limit.emplace(rlim_t{512} << 20);
        window.resize(c.window);
        QCoreApplication::processEvents();
        ASSERT_EQ(Dialogs().messages.size(), 1u)
            << test_support::QtAssumptionTrace(test_support::QtAssumption::ImageWithoutMemory);
        EXPECT_EQ(Dialogs().messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(
            Dialogs().messages[0].text,
            QStringLiteral("Cannot draw the picture at %1 × %2 pixels: %3. It stays at %4 × %5.")
                .arg(PictureSize().width())
                .arg(PictureSize().height())
                .arg(QLatin1String(c.reason))
                .arg(picture.width())
                .arg(picture.height()));
        EXPECT_TRUE(window.Picture() == picture);
        EXPECT_TRUE(terrain::VertexGrid == grid);
        EXPECT_FALSE(render::Drawing);

        QTest::keyClick(&window, 'f');
        EXPECT_EQ(
            test_support::FirstDifference(
                window.Picture(), test_support::PainterPicture(picture.size(), window.Palette())),
            "");
        window.resize(designed);
        QCoreApplication::processEvents();
        limit.reset();
        EXPECT_EQ(window.Picture().size(), PictureSize());
        EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
        EXPECT_EQ(Dialogs().messages.size(), 1u);
        QTest::keyClick(&window, 'o');
    }
}

TEST_F(WindowTest, PassFailingOtherwiseLeavesNoPassRunning) {
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass == 1 && shapes == 50) throw std::runtime_error("the canvas failed");
    };
    EXPECT_THROW(window.DrawLandscape(), std::runtime_error);
    EXPECT_FALSE(render::Drawing);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The next request starts a pass as usual.
    OnShape = nullptr;
    window.DrawLandscape();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    EXPECT_FALSE(Find("DrawProgress")->isVisible());
    EXPECT_EQ(Text("DebugPnl"), "");
}

}  // namespace
