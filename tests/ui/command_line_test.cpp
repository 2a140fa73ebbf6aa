// The window program's arguments: the answers it prints without a window, and the landscape file
// it opens in place of the first random landscape, on the real window.

#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <sstream>

#include "release/release.h"
#include "render/colors.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "tests/support/landscapes.h"
#include "tests/support/painter_picture.h"
#include "tests/support/render_state_guard.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terrain_state_guard.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"

namespace {

using test_support::TempDir;
using ui_test::Dialogs;

enum class Answer : std::uint8_t { Window, Help, Version };

TEST(ConsoleAnswer, HelpAndVersionAsTheFirstArgumentAnswerWithoutAWindow) {
    struct Case {
        std::vector<std::string> arguments;  // after the program's name
        Answer answer;
    };
    const Case cases[] = {
        {{}, Answer::Window},                   // no argument: the window
        {{"--help"}, Answer::Help},             // the long form
        {{"-h"}, Answer::Help},                 // the short form
        {{"--version"}, Answer::Version},       // version and licence
        {{"--version", "5"}, Answer::Version},  // what follows is ignored
        {{"5", "--help"}, Answer::Window},      // only the first argument is read
        {{"--", "--help"}, Answer::Window},     // after --, a name like any other
        {{"--helpme"}, Answer::Window},         // not the option: ignored, as any other text
        {{"hills.vn"}, Answer::Window},         // a landscape to open
    };
    for (const Case& c : cases) {
        std::ostringstream shown;
        for (const std::string& a : c.arguments) shown << a << ' ';
        SCOPED_TRACE(shown.str());
        const std::optional<std::string> answer = ui::ConsoleAnswer(c.arguments);
        ASSERT_EQ(answer.has_value(), c.answer != Answer::Window);
        if (c.answer == Answer::Help) {
            EXPECT_TRUE(answer->starts_with("Usage: varnello ["));
        }
        if (c.answer == Answer::Version) {
            EXPECT_EQ(*answer, "varnello " + std::string(release::Version) + "\n" +
                                   std::string(release::Notice));
        }
    }
}

TEST(ConsoleAnswer, FitsEightyColumnsAndNamesTheLicence) {
    const std::string help = *ui::ConsoleAnswer(std::vector<std::string>{"--help"});
    const std::string version = *ui::ConsoleAnswer(std::vector<std::string>{"--version"});
    for (const std::string& text : {help, version}) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80u) << line;
        }
        EXPECT_TRUE(text.ends_with("\n"));
    }
    for (const char* named : {"PLYS", "FILE.vn", "--help", "--version"}) {
        EXPECT_NE(help.find(named), std::string::npos) << named;
    }
    EXPECT_NE(version.find("Copyright 2026 the Varnello developers."), std::string::npos);
    EXPECT_NE(version.find("MIT licence"), std::string::npos);
}

TEST(CommandLineFile, IsAFirstArgumentEndingInVn) {
    struct Case {
        QStringList arguments;  // after the program's name
        const char* file;
    };
    const Case cases[] = {
        {{}, ""},                                    // nothing to open
        {{"hills.vn"}, "hills.vn"},                  // as the desktop hands it over
        {{"/home/u/Hills.VN"}, "/home/u/Hills.VN"},  // the extension in any case
        {{"5"}, ""},                                 // a depth
        {{"hills"}, ""},                             // no extension: not taken for a file
        {{"hills.vnx"}, ""},                         // another extension
        {{"5", "hills.vn"}, ""},                     // a second argument is ignored
        {{"--", "-odd name.vn"}, "-odd name.vn"},    // after --, whatever it looks like
        {{"--", "--", "hills.vn"}, ""},              // only one -- is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(ui::CommandLineFile(QStringList{"varnello"} + c.arguments), c.file);
    }
}

// The window as the program makes it from its arguments, shown until its first picture.
class StartedWindow {
public:
    explicit StartedWindow(const QStringList& arguments) : window_(Dialogs(), arguments) {
        window_.show();
        QCoreApplication::processEvents();
    }

    QString Text(const char* label) const {
        return window_.findChild<QLabel*>(QLatin1String(label))->text();
    }
    bool Pressed(const char* button) const {
        return window_.findChild<QToolButton*>(QLatin1String(button))->isChecked();
    }
    // Whether the window shows a fresh screen picture of the landscape in memory.
    bool ShowsTheLandscape() const {
        render::UseScreenColors();
        return window_.Picture() ==
               test_support::PainterPicture(window_.Picture().size(), window_.Palette());
    }

private:
    ui::TVarnello window_;
};

class StartFileTest : public testing::Test {
protected:
    StartFileTest() { Dialogs().Reset(); }
    ~StartFileTest() override { Dialogs().Reset(); }

    QString InDir(const std::string& name) const {
        return QString::fromStdString((dir / name).string());
    }

    test_support::TerrainStateGuard terrainGuard;
    test_support::RenderStateGuard renderGuard;
    TempDir dir;
};

TEST_F(StartFileTest, OpensTheFileInPlaceOfTheFirstRandomLandscape) {
    std::array<terrain::TVertex, terrain::MaxVertices> saved{};
    ASSERT_TRUE(test_support::SaveSeeded(3, 1234, dir / "three.vn", saved));
    const StartedWindow started({"varnello", InDir("three.vn")});
    EXPECT_TRUE(Dialogs().messages.empty());
    EXPECT_EQ(terrain::Plys, 3);
    EXPECT_EQ(terrain::GridSize, 4);
    EXPECT_TRUE(terrain::VertexGrid == saved);
    EXPECT_EQ(started.Text("PlyPnl"), "3 plys");
    EXPECT_TRUE(started.Pressed("Ply3"));
    EXPECT_TRUE(started.ShowsTheLandscape());
}

TEST_F(StartFileTest, AFileThatFailsWarnsThenARandomLandscapeIsDrawn) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // none: the file is missing
        const char* reason;
    };
    const Case cases[] = {
        {"missing.vn", {}, "No such file or directory"},  // "Cannot open" said once
        {"depth-byte-9.vn", std::vector<std::uint8_t>(60000, 9),
         "not a landscape file: depth byte 9 (must be 1 to 8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().Reset();
        if (!c.bytes.empty()) test_support::WriteBytes(dir / c.name, c.bytes);
        const StartedWindow started({"varnello", InDir(c.name)});
        ASSERT_EQ(Dialogs().messages.size(), 1u);
        EXPECT_EQ(Dialogs().messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(Dialogs().messages[0].text,
                  "Cannot open " + InDir(c.name) + ": " + c.reason + ".");
        // The depth of a start with no argument, and a landscape made at it.
        EXPECT_EQ(terrain::Plys, 7);
        EXPECT_EQ(terrain::GridSize, 64);
        EXPECT_EQ(started.Text("PlyPnl"), "7 plys");
        EXPECT_TRUE(started.Pressed("Ply7"));
        EXPECT_TRUE(started.ShowsTheLandscape());
    }
}

}  // namespace
