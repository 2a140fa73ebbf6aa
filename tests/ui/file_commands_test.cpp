#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "render/colors.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/landscapes.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"

namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using ui_test::Dialogs;
using ui_test::Post;
using ui_test::WindowTest;

class FileCommandTest : public WindowTest {
protected:
    // As the file dialog gives it: an absolute name.
    QString InDir(const std::string& name) const {
        return QString::fromStdString(std::filesystem::absolute(dir / name).string());
    }
    // The file dialog is answered with this name typed in, under the filter given.
    void AnswerFileDialog(const QString& fileName, const QString& filter = {}) {
        Dialogs().Answer = [fileName, filter](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files) return false;
            if (!filter.isEmpty()) files->selectNameFilter(filter);
            files->selectFile(fileName);
            return true;
        };
    }
    // The print dialog is confirmed with the page going to this PDF file.
    void AnswerPrintDialog(const QString& pdf) {
        Dialogs().Answer = [pdf](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print) return false;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return true;
        };
    }
    void Click(const char* button) const {
        QTest::mouseClick(Find<QToolButton>(QLatin1String(button)), Qt::LeftButton);
    }
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const auto& m : Dialogs().messages) texts.push_back(m.text);
        return texts;
    }
    QImage Picture() const { return window.Picture().convertToFormat(QImage::Format_RGB32); }
    // The trace of a print of the current state on a page of this size, by default the size
    // of the pass drawn last, the page when a print came last.
    static std::string FreshPrintTrace(std::int16_t height = render::OutputHeight,
                                       std::int16_t width = render::OutputWidth) {
        render::UsePrinterColors();
        return ui_test::FreshTrace(height, width);
    }

    TempDir dir;
};

TEST_F(FileCommandTest, SaveAsWritesTheKindTheExtensionNames) {
    enum class Kind { Landscape, Bitmap, Refused };
    struct Case {
        const char* typed;
        const char* written;  // the file that must exist afterwards
        Kind kind;
        const char* warning;
    };
    constexpr Case cases[] = {
        {"land.vn", "land.vn", Kind::Landscape, ""},
        {"LAND.VN", "LAND.VN", Kind::Landscape, ""},  // compared without regard to case
        {"land.Vn", "land.Vn", Kind::Landscape, ""},
        {"land", "land.vn", Kind::Landscape, ""},  // typed without extension: the default
        {"picture.bmp", "picture.bmp", Kind::Bitmap, ""},
        {"PICTURE.BMP", "PICTURE.BMP", Kind::Bitmap, ""},
        {"notes.txt", "", Kind::Refused, "Can't save .TXT files."},
        {"scan.tiffxyz", "", Kind::Refused, "Can't save .TIFF files."},  // cut to five
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir fresh;
        Dialogs().messages.clear();
        AnswerFileDialog(QString::fromStdString((fresh / c.typed).string()));
        Click("SpeedButton3");
        switch (c.kind) {
        case Kind::Landscape: {
            const auto bytes = ReadBytes(fresh / c.written);
            ASSERT_EQ(bytes.size(), terrain::LandscapeFileSize(7));
            EXPECT_EQ(bytes[0], 7);
            EXPECT_TRUE(Messages().empty());
            break;
        }
        case Kind::Bitmap: {
            const QString file = QString::fromStdString((fresh / c.written).string());
            EXPECT_EQ(QImageReader(file).format(), "bmp");
            EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), Picture());
            EXPECT_TRUE(Messages().empty());
            break;
        }
        case Kind::Refused:
            EXPECT_TRUE(fresh.Entries().empty());
            ASSERT_EQ(Dialogs().messages.size(), 1u);
            EXPECT_EQ(Dialogs().messages[0].icon, QMessageBox::Warning);
            EXPECT_EQ(Dialogs().messages[0].text, c.warning);
            break;
        }
        if (c.kind != Kind::Refused) {
            EXPECT_EQ(fresh.Entries().size(), 1u);
        }
    }
}

TEST_F(FileCommandTest, SaveAsGoesByTheNameNotTheFilter) {
    AnswerFileDialog(InDir("land.vn"), QStringLiteral("Bitmap file (*.bmp)"));
    Find<QAction>("FileSaveAsItem")->trigger();
    EXPECT_EQ(ReadBytes(dir / "land.vn").size(), terrain::LandscapeFileSize(7));
}

TEST_F(FileCommandTest, FailedSavesAreReportedWithTheFileAndTheReason) {
    // A folder stands where the file would go, so neither kind of file can be written.
    for (const char* name : {"folder.vn", "folder.bmp"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory(dir / name);
        Dialogs().messages.clear();
        AnswerFileDialog(InDir(name));
        window.FileSaveAs();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].startsWith("Cannot save " + InDir(name) + ": "))
            << Messages()[0].toStdString();
        EXPECT_TRUE(std::filesystem::is_empty(dir / name));
    }
    EXPECT_EQ(dir.Entries().size(), 2u);
}

TEST_F(FileCommandTest, CancelledDialogsDoNothing) {
    for (const char* item : {"FileOpenItem", "FileSaveAsItem", "FilePrintItem"}) {
        SCOPED_TRACE(item);
        Find<QAction>(QLatin1String(item))->trigger();
    }
    EXPECT_EQ(passes.size(), 1u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommandTest, OpenTakesTheFilesDepthWithoutGenerating) {
    std::array<terrain::TVertex, terrain::MaxVertices> saved{};
    {
        test_support::TerrainStateGuard keep;
        test_support::GenerateSeeded(3, 1234);
        ASSERT_TRUE(terrain::SaveLandscape(dir / "three.vn"));
        saved = terrain::VertexGrid;
    }
    ASSERT_EQ(terrain::Plys, 7);
    AnswerFileDialog(InDir("three.vn"));
    Click("SpeedButton2");
    EXPECT_EQ(terrain::Plys, 3);
    EXPECT_EQ(Pressed("PlyGroup"), "Ply3");
    EXPECT_EQ(Text("PlyPnl"), "3 plys");
    EXPECT_TRUE(terrain::VertexGrid == saved);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommandTest, BrokenFilesWarnAndChangeNothing) {
    const QImage picture = Picture();
    const auto grid = terrain::VertexGrid;
    for (const test_support::BrokenLandscape& c : test_support::BrokenLandscapes()) {
        SCOPED_TRACE(c.fault);
        Dialogs().messages.clear();
        WriteBytes(dir / c.FileName(), c.bytes);
        AnswerFileDialog(InDir(c.FileName()));
        window.FileOpen();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].startsWith("Cannot open " + InDir(c.FileName()) + ": "))
            << Messages()[0].toStdString();
        EXPECT_EQ(terrain::Plys, 7);
        EXPECT_TRUE(terrain::VertexGrid == grid);
        EXPECT_EQ(Text("PlyPnl"), "7 plys");
        EXPECT_EQ(Pressed("PlyGroup"), "Ply7");
        EXPECT_EQ(Picture(), picture);
        EXPECT_EQ(passes.size(), 1u);
    }
}

// A device or a FIFO is refused unread: reading a FIFO that no one writes would wait for ever.
TEST_F(FileCommandTest, OpenRefusesWhatIsNotARegularFile) {
    struct Case {
        const char* name;
        bool fifo;  // a FIFO, else a link to /dev/null
    };
    constexpr Case cases[] = {{"pipe.vn", true}, {"null.vn", false}};
    const auto grid = terrain::VertexGrid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().messages.clear();
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir / c.name).c_str(), 0644), 0);
        } else {
            std::filesystem::create_symlink("/dev/null", dir / c.name);
        }
        AnswerFileDialog(InDir(c.name));
        window.FileOpen();
        EXPECT_EQ(Messages(),
                  std::vector<QString>{"Cannot open " + InDir(c.name) + ": not a regular file."});
        EXPECT_TRUE(terrain::VertexGrid == grid);
        EXPECT_EQ(passes.size(), 1u);
    }
}

// The bitmap and the printed page go through the writer of every file: on a full disk the
// earlier file stays whole and no temporary is left.
TEST_F(FileCommandTest, AFullDiskLeavesTheEarlierPictureAndPageWhole) {
    struct Case {
        const char* name;
        bool print;
        const char* reason;
    };
    constexpr Case cases[] = {
        {"picture.bmp", false, "cannot write: File too large"},
        // the printer reports no failed write; the page's own end shows it is cut short
        {"page.pdf", true, "cannot write: the printer did not write the whole page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().messages.clear();
        const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
        WriteBytes(dir / c.name, earlier);
        {
            const test_support::FullDisk full(1000);
            if (c.print) {
                AnswerPrintDialog(InDir(c.name));
                window.FilePrint();
            } else {
                AnswerFileDialog(InDir(c.name));
                window.FileSaveAs();
            }
        }
        const QString verb =
            c.print ? QStringLiteral("Cannot print to ") : QStringLiteral("Cannot save ");
        EXPECT_EQ(Messages(), std::vector<QString>{verb + InDir(c.name) + ": " + c.reason + "."});
        EXPECT_EQ(ReadBytes(dir / c.name), earlier);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.name});
        std::filesystem::remove(dir / c.name);
    }
}

TEST_F(FileCommandTest, PrintDrawsOnePageInThePrinterColours) {
    struct Case {
        std::uint8_t mode;
        bool grayLand;  // rendered land is shaded; everything else is black on white
    };
    constexpr Case cases[] = {{render::RenderedMode, true}, {render::OutlinedMode, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.mode});
        window.SetDrawMode(c.mode);
        const QString pdf = InDir("page" + std::to_string(c.mode) + ".pdf");
        AnswerPrintDialog(pdf);
        const std::size_t before = passes.size();
        Click("SpeedButton4");
        ASSERT_EQ(passes.size(), before + 1);
        const std::string trace = LastTrace();
        EXPECT_TRUE(ui_test::SameTrace(trace, FreshPrintTrace()));
        EXPECT_GT(render::OutputWidth, PictureSize().width());
        EXPECT_EQ(trace.find("pen 0x00000000") == std::string::npos, false);
        for (const char* other : {"pen 0x0000FF00", "pen 0x00FF0000", "pen 0x00808080"}) {
            EXPECT_EQ(trace.find(other), std::string::npos) << other;
        }
        EXPECT_EQ(trace.find("brush 0x02") != std::string::npos, c.grayLand);
        EXPECT_EQ(trace.find("polyline") != std::string::npos, !c.grayLand);

        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_TRUE(content.startsWith("%PDF"));
        EXPECT_EQ(content.count("/Type /Page\n") + content.count("/Type /Page "), 1);
        EXPECT_EQ(Text("DebugPnl"), "");
        for (const std::string& entry : dir.Entries()) {
            EXPECT_EQ(entry.find(".pdf."), std::string::npos) << "a temporary file is left";
        }

        // The next screen pass is in the screen colours, over the whole picture again.
        window.DrawLandscape();
        EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
        EXPECT_EQ(render::OutputWidth, PictureSize().width());
        EXPECT_EQ(render::LandColors.Pen, render::ScreenLand.Pen);
    }
}

TEST_F(FileCommandTest, PrintReplacesAnEarlierFileKeepingItsPermissions) {
    namespace fs = std::filesystem;
    WriteBytes(dir / "page.pdf", {'o', 'l', 'd'});
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir / "page.pdf", shared);
    // Root may give the file to another user, whose file it must stay.
    constexpr ::uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((dir / "page.pdf").c_str(), Nobody, Nobody), 0);
    }
    AnswerPrintDialog(InDir("page.pdf"));
    window.FilePrint();
    EXPECT_GT(fs::file_size(dir / "page.pdf"), 3u);
    EXPECT_EQ(fs::status(dir / "page.pdf").permissions(), shared);
    EXPECT_EQ(dir.Entries().size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "page.pdf").c_str(), &info), 0);
    if (root) {
        EXPECT_EQ(info.st_uid, Nobody);
        EXPECT_EQ(info.st_gid, Nobody);
    }
}

TEST_F(FileCommandTest, PrintIsNotAbandonedForARestartLeftByAFailedPass) {
    render::AbortRequested = true;
    AnswerPrintDialog(InDir("page.pdf"));
    window.FilePrint();
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshPrintTrace()));
}

TEST_F(FileCommandTest, FailedPrintIsReportedAndAbandoned) {
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass == 1 && shapes == 20) throw std::runtime_error("the printer jammed");
    };
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteBytes(dir / "page.pdf", earlier);
    AnswerPrintDialog(InDir("page.pdf"));
    Click("SpeedButton4");
    // No partial page in the file, and the earlier file as it was.
    EXPECT_EQ(ReadBytes(dir / "page.pdf"), earlier);
    EXPECT_EQ(dir.Entries().size(), 1u);
    ASSERT_EQ(Dialogs().messages.size(), 1u);
    EXPECT_EQ(Dialogs().messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(Dialogs().messages[0].text, "the printer jammed");
    // The window goes on: the next redraw runs at once.
    OnShape = nullptr;
    window.DrawLandscape();
    EXPECT_EQ(passes.size(), 3u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

TEST_F(FileCommandTest, PrintToAnUnwritableFileIsReported) {
    AnswerPrintDialog(InDir("missing/page.pdf"));
    window.FilePrint();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Cannot print to " + InDir("missing/page.pdf") +
                                 ": cannot create: No such file or directory.");
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(FileCommandTest, RedrawAskedForDuringAPrintWaitsForThePage) {
    std::int16_t pageHeight = 0, pageWidth = 0;
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass != 1 || shapes != 50) return;
        pageHeight = render::OutputHeight;
        pageWidth = render::OutputWidth;
        Post([&] { window.DrawLandscape(); });
    };
    AnswerPrintDialog(InDir("page.pdf"));
    window.FilePrint();
    ASSERT_EQ(passes.size(), 3u);
    // The page was drawn whole, then the picture.
    EXPECT_TRUE(ui_test::SameTrace(passes[1]->trace.str(), FreshPrintTrace(pageHeight, pageWidth)));
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

TEST_F(FileCommandTest, SaveCopyAndPrintAskedForDuringAPassTakeTheFinishedPicture) {
    QGuiApplication::clipboard()->clear();
    AnswerPrintDialog(InDir("page.pdf"));
    const auto answerPrint = Dialogs().Answer;
    Dialogs().Answer = [&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(InDir("picture.bmp"));
            return true;
        }
        return answerPrint(dialog);
    };
    OnShape = [&](std::size_t pass, int shapes) {
        if (pass != 1 || shapes != 100) return;
        Post([&] {
            Click("SpeedButton5");
            Click("SpeedButton4");
            Click("SpeedButton3");
            // A change of mode restarts the pass, so the finished picture is the restart's.
            QTest::keyClick(&window, 'f');
            EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
            EXPECT_TRUE(dir.Entries().empty());
        });
    };
    window.DrawLandscape();
    // The interrupted pass, its restart, then the page.
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshPrintTrace()));
    EXPECT_TRUE(ui_test::SameTrace(passes[2]->trace.str(), FreshScreenTrace()));
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
              Picture());
    EXPECT_EQ(QImage(InDir("picture.bmp")).convertToFormat(QImage::Format_RGB32), Picture());
}

TEST_F(FileCommandTest, PrintSetupRunsThePageSetUpOrSaysThereIsNoPrinter) {
    bool setUp = false;
    Dialogs().Answer = [&](QDialog& dialog) {
        setUp = qobject_cast<QPageSetupDialog*>(&dialog) != nullptr;
        return false;
    };
    Find<QAction>("FilePrintSetupItem")->trigger();
    // Which one depends on whether the machine has a printer installed.
    EXPECT_NE(setUp, !Messages().empty());
    if (!setUp) {
        EXPECT_EQ(Messages()[0], "There is no printer to set up.");
    }
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(FileCommandTest, CopyPutsTheWholePictureOnTheClipboard) {
    QGuiApplication::clipboard()->clear();
    Find<QAction>("EditCopyItem")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), PictureSize());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), Picture());
    EXPECT_EQ(passes.size(), 1u);
}

TEST_F(FileCommandTest, NewMakesALandscapeAtTheSameDepthAndDrawsIt) {
    window.SetDrawMode(render::FilledMode);
    const auto grid = terrain::VertexGrid;
    Click("SpeedButton1");
    EXPECT_FALSE(terrain::VertexGrid == grid);
    EXPECT_EQ(terrain::GridSize, 64);
    EXPECT_EQ(render::DrawMode, render::FilledMode);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
}

TEST_F(FileCommandTest, ExitClosesTheMainWindow) {
    Find<QAction>("FileExitItem")->trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
