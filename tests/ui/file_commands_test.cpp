#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <new>
#include <stdexcept>

#include "render/colors.h"
#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "tests/support/cli_run.h"
#include "tests/support/full_disk.h"
#include "tests/support/image_difference.h"
#include "tests/support/landscapes.h"
#include "tests/support/qt_assumptions.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixture.h"
#include "ui/qt_messages.h"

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
    ASSERT_TRUE(test_support::SaveSeeded(3, 1234, dir / "three.vn", saved));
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

// Open and Save As take only a regular file: a device or a FIFO is refused untouched, since a
// FIFO that no one writes, or reads, would hold the window for ever. The FIFO here has a reader,
// so that a save that should not have come cannot hang the test.
TEST_F(FileCommandTest, OpenAndSaveAsRefuseWhatIsNotARegularFile) {
    enum class Command { Open, SaveAs };
    struct Case {
        Command command;
        const char* name;
        bool fifo;  // a FIFO, else a link to /dev/null
    };
    constexpr Case cases[] = {
        {Command::Open, "pipe.vn", true},
        {Command::Open, "null.vn", false},
        {Command::SaveAs, "pipe.vn", true},    // a landscape
        {Command::SaveAs, "null.bmp", false},  // a picture
    };
    const auto grid = terrain::VertexGrid;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.command == Command::Open ? "Open " : "Save As ") << c.name);
        TempDir fresh;
        const QString name = QString::fromStdString((fresh / c.name).string());
        Dialogs().messages.clear();
        int reader = -1;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((fresh / c.name).c_str(), 0644), 0);
            reader = ::open((fresh / c.name).c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        } else {
            std::filesystem::create_symlink("/dev/null", fresh / c.name);
        }
        AnswerFileDialog(name);
        if (c.command == Command::Open) {
            window.FileOpen();
        } else {
            window.FileSaveAs();
        }
        const QString verb = c.command == Command::Open ? "Cannot open " : "Cannot save ";
        EXPECT_EQ(Messages(), std::vector<QString>{verb + name + ": not a regular file."});
        EXPECT_TRUE(terrain::VertexGrid == grid);
        EXPECT_EQ(passes.size(), 1u);
        EXPECT_EQ(fresh.Entries(), std::vector<std::string>{c.name});
        if (c.fifo) {
            char byte = 0;
            EXPECT_EQ(::read(reader, &byte, 1), 0) << "the FIFO was written";
            ::close(reader);
        }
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

// The file dialogs typed into as a user types, key by key through the window system, so that the
// name's completion list shows as it does for the user.
class TypedFileNameTest : public FileCommandTest {
protected:
    TypedFileNameTest() {
        test_support::TerrainStateGuard keep;
        test_support::GenerateSeeded(3, 5);
        EXPECT_TRUE(terrain::SaveLandscape(dir / "alpine.vn"));
    }
    static std::string OpenPopup() {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->metaObject()->className() : "";
    }
    // Shows the dialog, types the name into it and then the keys, and answers as the dialog
    // ended. Whether the name's completion list showed before the keys is kept in listShown.
    void AnswerByTyping(const QString& name, const std::vector<Qt::Key>& keys) {
        Dialogs().Answer = [this, name, keys](QDialog& dialog) {
            // Shown and in front, so that its name field has the keyboard as it has for the user.
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            // Over what the field kept from the last time.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : name) {
                QTest::keyClick(dialog.windowHandle(), c.toLatin1());
            }
            // The dialog lists the folder in a thread of its own; the list shows once it has.
            listShown = QTest::qWaitFor([] { return !OpenPopup().empty(); }, 2000);
            for (const Qt::Key key : keys) {
                QTest::keyClick(dialog.windowHandle(), key);
                QCoreApplication::processEvents();
            }
            EXPECT_FALSE(dialog.isVisible());
            return dialog.result() == QDialog::Accepted;
        };
    }
    // The windows of the program that are shown, the main window aside.
    std::vector<std::string> OtherWindowsShown() const {
        std::vector<std::string> shown;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w != &window && w->isVisible()) {
                shown.push_back(w->metaObject()->className());
            }
        }
        return shown;
    }

    bool listShown = false;
};

TEST_F(TypedFileNameTest, NoPopupOutlivesTheFileDialog) {
    struct Case {
        const char* why;
        const char* typed;
        std::vector<Qt::Key> keys;  // after the name, once its completion list shows
        const char* saved;          // the file Save As writes; none for Open
    };
    const Case cases[] = {
        {"Return while the list shows the one match", "alpine.vn", {Qt::Key_Return}, nullptr},
        {"the match picked from the list, then Return",
         "alp",
         {Qt::Key_Down, Qt::Key_Return, Qt::Key_Return},
         nullptr},
        {"the list closed with Esc, then Return",
         "alpine.vn",
         {Qt::Key_Escape, Qt::Key_Return},
         nullptr},
        {"Enter on the keypad while the list shows", "alpine.vn", {Qt::Key_Enter}, nullptr},
        {"a new name that begins an existing one, saved while the list shows that one",
         "alp",
         {Qt::Key_Return},
         "alp.vn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AnswerByTyping(InDir(c.typed), c.keys);
        if (c.saved) {
            window.FileSaveAs();
            EXPECT_TRUE(std::filesystem::exists(dir / c.saved));
        } else {
            window.FileOpen();
            EXPECT_EQ(terrain::Plys, 3);
        }
        EXPECT_TRUE(listShown);
        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(OpenPopup(), "");
        EXPECT_EQ(OtherWindowsShown(), std::vector<std::string>{});
        // The next click reaches the window.
        window.SetPlys(7);
        QToolButton* ply5 = Find<QToolButton>("Ply5");
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          ply5->mapTo(&window, ply5->rect().center()));
        EXPECT_EQ(terrain::Plys, 5);
        // Whatever a failing case left open must not spoil the next one.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
    }
}

// Return on a folder's name enters the folder and leaves the dialog open; the list that completed
// the name has nothing left to offer there and must not stay on the screen.
TEST_F(TypedFileNameTest, EnteringAFolderByItsNameLeavesNoCompletionListOpen) {
    std::filesystem::create_directory(dir / "valleys");
    std::string popupInFolder = "(not looked at)";
    Dialogs().Answer = [&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        // The dialog lists each folder in a thread of its own, and the completion list might
        // show again once it has listed the folder entered.
        QSignalSpy listed(dialog.findChild<QFileSystemModel*>(),
                          &QFileSystemModel::directoryLoaded);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : InDir("valleys")) QTest::keyClick(dialog.windowHandle(), c.toLatin1());
        EXPECT_TRUE(QTest::qWaitFor([] { return !OpenPopup().empty(); }, 2000));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        EXPECT_EQ(files.directory().dirName(), "valleys");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::any_of(listed.begin(), listed.end(), [&](const QList<QVariant>& loaded) {
                return loaded.value(0).toString() == InDir("valleys");
            });
        }));
        popupInFolder = OpenPopup();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
        return false;
    };
    window.FileOpen();
    EXPECT_EQ(popupInFolder, "") << test_support::QtAssumptionTrace(
        test_support::QtAssumption::FileDialogListing);
    EXPECT_EQ(OpenPopup(), "");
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

        // A page that does not end as the window expects Qt's writer to end it is refused.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << test_support::QtAssumptionTrace(test_support::QtAssumption::PdfTable);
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
    struct Case {
        const char* why;
        std::function<void()> fail;  // at the page's 20th shape
        QMessageBox::Icon icon;
        const char* message;  // after the name of the file
    };
    const Case cases[] = {
        {"a failure of its own", [] { throw std::runtime_error("the printer jammed"); },
         QMessageBox::Critical, nullptr},
        // The window's warning, with the gauge and the status text taken down.
        {"memory that runs out", [] { throw std::bad_alloc(); }, QMessageBox::Warning,
         ": not enough memory."},
    };
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteBytes(dir / "page.pdf", earlier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Dialogs().messages.clear();
        const std::size_t page = passes.size();
        OnShape = [&](std::size_t pass, int shapes) {
            if (pass == page && shapes == 20) c.fail();
        };
        AnswerPrintDialog(InDir("page.pdf"));
        Click("SpeedButton4");
        // No partial page in the file, and the earlier file as it was.
        EXPECT_EQ(ReadBytes(dir / "page.pdf"), earlier);
        EXPECT_EQ(dir.Entries().size(), 1u);
        ASSERT_EQ(Dialogs().messages.size(), 1u);
        EXPECT_EQ(Dialogs().messages[0].icon, c.icon);
        EXPECT_EQ(Dialogs().messages[0].text,
                  c.message ? "Cannot print to " + InDir("page.pdf") + c.message
                            : QStringLiteral("the printer jammed"));
        if (c.message) {
            EXPECT_FALSE(Find("DrawProgress")->isVisible());
            EXPECT_EQ(Text("DebugPnl"), "");
        }
        // The window goes on: the next redraw runs at once.
        OnShape = nullptr;
        window.DrawLandscape();
        EXPECT_EQ(passes.size(), page + 2);
        EXPECT_TRUE(ui_test::SameTrace(LastTrace(), FreshScreenTrace()));
    }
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

// The print and page set-up dialogs run modally, as they do for the user, while a script plays
// the user's part inside them; the page set-up applies what was chosen only as its run ends.
class PrintDialogsTest : public FileCommandTest {
protected:
    void AnswerModally(std::function<void(QDialog&)> user) {
        Dialogs().Answer = [user](QDialog& dialog) {
            QMetaObject::invokeMethod(
                &dialog, [&dialog, user] { user(dialog); }, Qt::QueuedConnection);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    // Presses one of the dialog's buttons: Print or OK, or Cancel.
    static void Press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QPushButton* button = buttons ? buttons->button(which) : nullptr;
        if (!button) {
            ADD_FAILURE() << "no such button";
            dialog.reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The print dialog's field for the name of the file printed to.
    static QLineEdit* OutputFile(QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        EXPECT_NE(field, nullptr);
        return field;
    }
    // The size of the printed page in points, as the file gives it.
    static QSize PageSize(const QString& pdf) {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QRegularExpression mediaBox(QStringLiteral(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])"));
        const QRegularExpressionMatch match = mediaBox.match(QString::fromLatin1(file.readAll()));
        if (!match.hasMatch()) return {};
        return QSize(qRound(match.captured(1).toDouble()), qRound(match.captured(2).toDouble()));
    }
};

TEST_F(PrintDialogsTest, PrintDialogOffersTheFileOfTheLastPrint) {
    const QString pdf = InDir("landscape.pdf");
    std::vector<QString> offered;
    AnswerModally([&](QDialog& dialog) {
        QLineEdit* file = OutputFile(dialog);
        offered.push_back(file->text());
        // The user names the file the first time only.
        if (offered.size() == 1) file->setText(pdf);
        Press(dialog, QDialogButtonBox::Ok);
    });
    // Each print is checked by the file it writes; removed in between, so that the dialog need
    // not ask whether to replace it.
    for (int print = 1; print <= 3; ++print) {
        SCOPED_TRACE(testing::Message() << "print " << print);
        QFile::remove(pdf);
        if (print == 3) {
            Find<QAction>("FilePrintItem")->trigger();
        } else {
            Click("SpeedButton4");
        }
        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"landscape.pdf"});
    }
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1], pdf);
    EXPECT_EQ(offered[2], pdf);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PrintDialogsTest, PageSetUpChoosesThePageOfLaterPrints) {
    struct Case {
        const char* size;  // chosen in the page set-up, or none when it is cancelled
        bool landscape;
        QSize page;  // the printed page in points
    };
    const Case cases[] = {
        {"A5", true, {595, 420}},      // a smaller sheet, turned on its side
        {"A3", false, {842, 1191}},    // a larger one, upright
        {nullptr, true, {842, 1191}},  // cancelled: the page stays as it was chosen last
        {"A4", false, {595, 842}},     // back to the sheet a new printer starts with
    };
    // Nothing of the page set-up's on standard error, which the PDF printer it sets up here would
    // have Qt warn of.
    std::vector<QString> printed;
    const ui::QtMessageTap tap([&](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.startsWith(QLatin1String("QPageSetupDialog"))) printed.push_back(text);
        return false;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "cancelled");
        AnswerModally([&](QDialog& dialog) {
            auto* sizes = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            ASSERT_NE(sizes, nullptr);
            if (c.size) sizes->setCurrentIndex(sizes->findText(QLatin1String(c.size)));
            auto* turn = dialog.findChild<QRadioButton*>(c.landscape ? QStringLiteral("landscape")
                                                                     : QStringLiteral("portrait"));
            ASSERT_NE(turn, nullptr);
            turn->click();
            Press(dialog, c.size ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        Find<QAction>("FilePrintSetupItem")->trigger();

        const QString pdf = InDir(std::string(c.size ? c.size : "same") + ".pdf");
        AnswerModally([&](QDialog& dialog) {
            OutputFile(dialog)->setText(pdf);
            Press(dialog, QDialogButtonBox::Ok);
        });
        Click("SpeedButton4");
        EXPECT_EQ(PageSize(pdf), c.page);
        // The picture fills the page it was drawn on, also when the page is turned.
        EXPECT_EQ(render::OutputWidth > render::OutputHeight, c.page.width() > c.page.height());
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(printed, std::vector<QString>{})
        << test_support::QtAssumptionTrace(test_support::QtAssumption::PageSetUpWarning);
}

TEST_F(FileCommandTest, CopyPutsTheWholePictureOnTheClipboard) {
    QGuiApplication::clipboard()->clear();
    Find<QAction>("EditCopyItem")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), PictureSize());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), Picture());
    EXPECT_EQ(passes.size(), 1u);
}

// The picture is drawn in the device pixels of the view, so at a desktop scale of 200 % it has
// four times the pixels of the view's logical size, the same view as the command line draws at
// that size. CTest runs the window tests at device pixel ratios 1, 1.5 and 2.
TEST_F(FileCommandTest, PictureShownSavedAndCopiedIsTheCommandLinesAtTheDeviceSize) {
    const QSize device = PictureSize();
    ASSERT_TRUE(terrain::SaveLandscape(dir / "land.vn"));
    window.SetDrawMode(render::RenderedMode);
    window.DrawLandscape();
    ASSERT_EQ(window.Picture().size(), device);

    const std::string size = std::to_string(device.width()) + "x" + std::to_string(device.height());
    const test_support::CliResult drawn = test_support::RunCliWith(
        {"--load", (dir / "land.vn").string(), "--mode", "rendered", "--sea-level",
         std::to_string(terrain::SeaLevel), "--size", size, "-o", (dir / "cli.bmp").string()});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const QImage cli = QImage(InDir("cli.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(cli.size(), device);
    EXPECT_EQ(test_support::FirstDifference(Picture(), cli), "");

    AnswerFileDialog(InDir("window.bmp"));
    window.FileSaveAs();
    EXPECT_EQ(ReadBytes(dir / "window.bmp"), ReadBytes(dir / "cli.bmp"));
    QGuiApplication::clipboard()->clear();
    window.EditCopy();
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), device);
    EXPECT_EQ(test_support::FirstDifference(copied, cli), "");
    // The view shows each of the picture's pixels on one device pixel.
    const QImage shown =
        Find(QStringLiteral("Image"))->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), device);
    EXPECT_EQ(test_support::FirstDifference(shown, cli), "");
    EXPECT_TRUE(Messages().empty());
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
