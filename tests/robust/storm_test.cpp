// A storm of commands during running passes. While a pass draws, a seeded generator queues
// bursts of user commands (keys, ply and mode buttons, the sea-level slider, the options dialog,
// New, Open of good and broken files, window resizes); the window's own event-processing points
// (the start of a pass, each move of the gauge, the start of a generation) then run them nested
// inside the pass, where every one of them may change what the pass reads. When the sequence has
// settled, nothing may be left running, the picture must be the one a fresh pass of the final
// state draws, and the panels and buttons must agree with Plys and DrawMode.
//
// The options dialog's mode and detail choices do not redraw by design; when one of them came
// after the start of the last pass, the sequence ends with the dialog's Redraw, so that the last
// pass starts after the last change. Every other sequence ends as the storm left it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "render/polygon.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "tests/support/landscapes.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"
#include "tests/ui/scripted_dialogs.h"
#include "ui/application.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/window_settings.h"

namespace {

using test_support::TempDir;

// Answers every dialog at once: a file dialog with the file the storm chose, a message box with
// OK. What the boxes said is kept, since only a failed open may show one; any other dialog is
// kept as a message of its own, which fails the check.
ui_test::ScriptedDialogs Dialogs;
QString NextFile;

bool AnswerStormDialog(QDialog& dialog) {
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        files->selectFile(NextFile);
        return true;
    }
    Dialogs.messages.push_back(
        {QMessageBox::NoIcon, QStringLiteral("unexpected dialog ") + dialog.objectName()});
    return false;
}

// Landscape files for Open: good ones at several depths, and broken ones named for their fault.
struct StormFiles {
    TempDir folder;
    std::vector<QString> good, broken;

    StormFiles() {
        const test_support::TerrainStateGuard guard;
        for (const int plys : {1, 3, 5, 8}) {
            test_support::GenerateSeeded(static_cast<std::uint8_t>(plys),
                                         static_cast<std::uint32_t>(plys));
            Add(good, "plys-" + std::to_string(plys) + ".vn", {});
        }
        // Loads, but its heights lie as far apart as 16 bits allow.
        constexpr terrain::TVertex farApart[] = {{0, 0, 32767}, {5000, 0, -32768}, {2500, 5000, 0}};
        Add(good, "heights-65535-apart.vn", test_support::LandscapeBytes(1, farApart));
        for (const test_support::BrokenLandscape& b : test_support::BrokenLandscapes()) {
            Add(broken, b.FileName(), b.bytes);
        }
    }

private:
    // Writes the bytes given, or else saves the landscape in memory.
    void Add(std::vector<QString>& list, const std::string& name,
             const std::optional<std::vector<std::uint8_t>>& bytes) {
        const std::filesystem::path file = folder / name;
        if (bytes) {
            test_support::WriteBytes(file, *bytes);
        } else {
            terrain::SaveLandscape(file);
        }
        list.push_back(QString::fromStdString(file.string()));
    }
};

// The window with the dialog it acts on, as the program makes them, and their controls. Its
// passes draw through the canvases makeCanvas makes.
struct Program {
    QWidget aboutBox, keyboardHelp;
    ui::TVarnello window;
    ui::TOptionsDlg options{window, &window};

    explicit Program(ui::TVarnello::CanvasFactory makeCanvas)
        : window(Dialogs, {QStringLiteral("varnello"), QStringLiteral("4")},
                 std::move(makeCanvas)) {
        window.AttachWindows(options, aboutBox, keyboardHelp);
    }

    template <typename T = QAbstractButton>
    T* Find(const QObject& parent, const char* name) const {
        T* found = parent.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAbstractButton* Button(const char* name) const { return Find(window, name); }
    QScrollBar* Slider() const { return Find<QScrollBar>(window, "SeaLevelSldr"); }
    QButtonGroup* Group(const QObject& parent, const char* name) const {
        return Find<QButtonGroup>(parent, name);
    }
};

class Storm;

// Forwards every operation to the window's own canvas; each shape gives the storm its chance to
// queue commands, which the next event-processing point of the pass runs.
class StormCanvas final : public render::Canvas {
public:
    StormCanvas(render::Canvas& inner, Storm& storm) : inner_(inner), storm_(storm) {}
    void SetPenColor(render::TColor color) override { inner_.SetPenColor(color); }
    void SetBrushColor(render::TColor color) override { inner_.SetBrushColor(color); }
    void SetSolidBrush() override { inner_.SetSolidBrush(); }
    void Polyline(std::span<const render::ScreenPoint> points) override;
    void Polygon(std::span<const render::ScreenPoint> points) override;
    void FillRect(int left, int top, int right, int bottom) override {
        inner_.FillRect(left, top, right, bottom);
    }

private:
    render::Canvas& inner_;
    Storm& storm_;
};

// Whether a sequence may change the depth through the options dialog's detail.
enum class DetailChanges : std::uint8_t { Off, On };

// One seeded sequence of commands. Commands are queued to the window, never run directly, so
// each runs where the event loop gets control: nested inside a pass, or between passes.
class Storm {
public:
    Storm(Program& program, const StormFiles& files, std::uint32_t seed, int commands,
          DetailChanges detailChanges)
        : program_(program),
          files_(files),
          rng_(seed),
          budget_(commands),
          detailChanges_(detailChanges) {}

    // Called for each shape a pass draws.
    void OnShape() {
        if (budget_ > 0 && Below(ShapesPerBurst) == 0) QueueBurst();
    }

    // Called as each pass, or each restart of one, begins.
    void OnPass() {
        ++passes_;
        unshownChange_ = false;
    }

    // Fires the rest of the budget from outside any pass and lets everything run until nothing
    // is left to do.
    void Settle() {
        while (budget_ > 0 || queued_ > run_) {
            if (queued_ == run_) QueueBurst();
            QCoreApplication::processEvents();
        }
        RunUntilQuiet();
        if (unshownChange_) {
            program_.Find(program_.options, "RedrawBtn")->click();
            RunUntilQuiet();
        }
    }

    bool DialogChangedPlys() const { return dialogChangedPlys_; }

private:
    static constexpr std::uint32_t ShapesPerBurst = 400;  // about 40 bursts in an 8-ply pass
    static constexpr std::uint32_t LongestBurst = 4;

    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

    // Resizes reach the picture through the window system and a queued FormResize, so this runs
    // until a whole round starts no pass and runs no command.
    void RunUntilQuiet() {
        for (int quiet = 0; quiet < 2;) {
            const int before = passes_ + run_;
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            quiet = passes_ + run_ == before ? quiet + 1 : 0;
        }
    }

    // Runs a dialog command that changes what the picture shows without asking for a redraw.
    template <typename Change>
    void UnshownChange(Change change) {
        const std::uint8_t plys = terrain::Plys, mode = render::DrawMode;
        change();
        if (terrain::Plys != plys) dialogChangedPlys_ = true;
        if (terrain::Plys != plys || render::DrawMode != mode) unshownChange_ = true;
    }

    template <typename Command>
    void Queue(Command command) {
        ++queued_;
        QMetaObject::invokeMethod(
            &program_.window,
            [this, command] {
                ++run_;
                command();
            },
            Qt::QueuedConnection);
    }

    void QueueBurst() {
        for (std::uint32_t n = 1 + Below(LongestBurst); n > 0 && budget_ > 0; --n, --budget_) {
            QueueCommand();
        }
    }

    void QueueCommand() {
        enum class Kind : std::uint8_t {
            Key,
            PlyButton,
            ModeButton,
            SliderClick,
            SliderWheel,
            SliderDrag,
            DialogMode,
            DialogSpeed,
            DialogDetail,
            Generate,
            Redraw,
            New,
            OpenGood,
            OpenBroken,
            Resize,
        };
        constexpr Kind kinds[] = {
            Kind::Key,          Kind::Key,
            Kind::Key,           // the commonest input, all keys the window knows
            Kind::PlyButton,     // a new depth: generates
            Kind::ModeButton,    // a new mode: redraws
            Kind::SliderClick,   // arrow or page step, redraw on release
            Kind::SliderWheel,   // a turn of the wheel
            Kind::SliderDrag,    // the thumb dragged and released
            Kind::DialogMode,    // mode without a redraw
            Kind::DialogSpeed,   // the gauge step, read by the running pass
            Kind::DialogDetail,  // Plys without generating (some sequences only)
            Kind::Generate,      // the dialog's Generate, at the dialog's depth
            Kind::Redraw,        // the dialog's Redraw
            Kind::New,           // File New from the tool bar
            Kind::OpenGood,      // a good file, maybe of another depth
            Kind::OpenBroken,    // a broken file: refused, nothing changes
            Kind::Resize,        // the window, so the bitmap, at another size
        };
        Kind kind = kinds[Below(std::size(kinds))];
        if (kind == Kind::DialogDetail && detailChanges_ == DetailChanges::Off) kind = Kind::Redraw;
        switch (kind) {
        case Kind::Key: {
            constexpr char keys[] = " +-12345678OFRofr";
            const char key = keys[Below(sizeof keys - 1)];
            Queue([this, key] { QTest::keyClick(&program_.window, key); });
            break;
        }
        case Kind::PlyButton: {
            const std::string name = "Ply" + std::to_string(1 + Below(8));
            Queue([this, name] { program_.Button(name.c_str())->click(); });
            break;
        }
        case Kind::ModeButton: {
            constexpr const char* names[] = {"OutlineBtn", "FillBtn", "RenderBtn"};
            const char* name = names[Below(3)];
            Queue([this, name] { program_.Button(name)->click(); });
            break;
        }
        case Kind::SliderClick: {
            const std::uint32_t share = Below(101);  // where along the bar, in percent
            Queue([this, share] {
                QScrollBar* slider = program_.Slider();
                const int y = static_cast<int>(share) * (slider->height() - 1) / 100;
                QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
            });
            break;
        }
        case Kind::SliderWheel: {
            const int notches = static_cast<int>(Below(7)) - 3;
            Queue([this, notches] {
                QScrollBar* slider = program_.Slider();
                const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
                QWheelEvent wheel(at, slider->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(slider, &wheel);
            });
            break;
        }
        case Kind::SliderDrag: {
            const int position = -static_cast<int>(Below(5001));
            Queue([this, position] {
                QScrollBar* slider = program_.Slider();
                slider->setSliderDown(true);
                slider->setSliderPosition(position);
                slider->setSliderDown(false);
            });
            break;
        }
        case Kind::DialogMode:
        case Kind::DialogSpeed: {
            const char* group = kind == Kind::DialogMode ? "DisplayModeItems" : "DisplaySpeedItems";
            const int item = static_cast<int>(Below(3));
            Queue([this, group, item] {
                UnshownChange(
                    [&] { program_.Group(program_.options, group)->button(item)->click(); });
            });
            break;
        }
        case Kind::DialogDetail: {
            const int depth = static_cast<int>(1 + Below(8));
            Queue([this, depth] {
                UnshownChange([&] {
                    program_.Find<QScrollBar>(program_.options, "DetailLvl")->setValue(depth);
                });
            });
            break;
        }
        case Kind::Generate:
        case Kind::Redraw: {
            const char* name = kind == Kind::Generate ? "RegenBtn" : "RedrawBtn";
            Queue([this, name] { program_.Find(program_.options, name)->click(); });
            break;
        }
        case Kind::New:
            Queue([this] { program_.Button("SpeedButton1")->click(); });
            break;
        case Kind::OpenGood:
        case Kind::OpenBroken: {
            const std::vector<QString>& list = kind == Kind::OpenGood ? files_.good : files_.broken;
            const QString file = list[Below(static_cast<std::uint32_t>(list.size()))];
            Queue([this, file] {
                NextFile = file;
                program_.Button("SpeedButton2")->click();
            });
            break;
        }
        case Kind::Resize: {
            const QSize size(200 + static_cast<int>(Below(700)),
                             150 + static_cast<int>(Below(550)));
            Queue([this, size] { program_.window.resize(size); });
            break;
        }
        }
    }

    Program& program_;
    const StormFiles& files_;
    std::mt19937 rng_;
    int budget_;
    DetailChanges detailChanges_;
    bool dialogChangedPlys_ = false;
    bool unshownChange_ = false;  // since the latest pass began
    int queued_ = 0, run_ = 0, passes_ = 0;
};

void StormCanvas::Polyline(std::span<const render::ScreenPoint> points) {
    storm_.OnShape();
    inner_.Polyline(points);
}

void StormCanvas::Polygon(std::span<const render::ScreenPoint> points) {
    storm_.OnShape();
    inner_.Polygon(points);
}

QString ModeCaption(std::uint8_t mode) {
    constexpr const char* captions[] = {"Outline Mode", "Fill Mode", "Render Mode"};
    return QLatin1String(captions[mode]);
}

void ExpectPanelsAgree(const Program& program, bool dialogChangedPlys) {
    EXPECT_LE(render::DrawMode, render::RenderedMode);
    EXPECT_EQ(program.Group(program.window, "ModeGroup")->checkedId(), render::DrawMode);
    EXPECT_EQ(program.Find<QLabel>(program.window, "ModePnl")->text(),
              ModeCaption(render::DrawMode));
    const int pressedPly = program.Group(program.window, "PlyGroup")->checkedId();
    EXPECT_GE(pressedPly, terrain::MinPlys);
    EXPECT_LE(pressedPly, terrain::MaxPlys);
    // The dialog's detail sets Plys alone; the panel catches up at the next generation and the
    // buttons at the next change of depth, so only without it must all three agree.
    if (!dialogChangedPlys) {
        EXPECT_EQ(pressedPly, terrain::Plys);
        EXPECT_EQ(program.Find<QLabel>(program.window, "PlyPnl")->text(),
                  ui::PlyCaption(terrain::Plys));
    }
}

TEST(Storm, CommandsDuringPassesLeaveAConsistentWindowAndAFreshPicture) {
    constexpr int Sequences = 24;
    constexpr int CommandsPerSequence = 80;
    const StormFiles files;
    for (std::uint32_t seed = 1; seed <= Sequences; ++seed) {
        SCOPED_TRACE(testing::Message() << "storm seed " << seed);
        const test_support::TerrainStateGuard terrainGuard;
        const test_support::RenderStateGuard renderGuard;
        const ui::WindowSettingsGuard windowGuard;
        // What the program starts with.
        render::DrawMode = render::OutlinedMode;
        ui::DrawSpeed = 2;
        terrain::SeaLevel = 100;
        Dialogs.messages.clear();

        // The storm acts on the program, so it is made after it and before the first pass.
        std::optional<Storm> storm;
        Program program([&storm](render::Canvas& drawing) {
            storm->OnPass();
            return std::make_unique<StormCanvas>(drawing, *storm);
        });
        // Every other sequence leaves the detail alone, so that the ply panel and buttons must
        // agree with Plys exactly.
        storm.emplace(program, files, seed, CommandsPerSequence,
                      seed % 2 == 0 ? DetailChanges::On : DetailChanges::Off);
        terrain::SeedRandom(seed);
        program.options.show();
        program.window.show();
        storm->Settle();

        EXPECT_FALSE(render::Drawing);
        EXPECT_FALSE(render::AbortRequested);
        for (const ui_test::ScriptedDialogs::Message& message : Dialogs.messages) {
            EXPECT_TRUE(message.text.startsWith(QStringLiteral("Cannot open ")))
                << message.text.toStdString();
        }
        ExpectPanelsAgree(program, storm->DialogChangedPlys());
        const QImage stormed = program.window.Picture().copy();
        const QWidget* image = program.Find<QWidget>(program.window, "Image");
        EXPECT_EQ(stormed.size(), image->size().expandedTo({1, 1}));
        program.window.DrawLandscape();
        EXPECT_TRUE(program.window.Picture() == stormed) << "the picture differs from a fresh pass";
    }
}

}  // namespace

int main(int argc, char** argv) {
    // CTest sets the offscreen platform for the runs but not for listing the tests at build time.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Dialogs.Answer = AnswerStormDialog;
    ui::Application application(argc, argv, Dialogs);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
