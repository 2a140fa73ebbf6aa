#pragma once
// The main window: tool bar, picture, status bar with the progress gauge, sea-level slider and
// menu, the commands behind them, and the drawing passes that show the landscape. The commands
// are split by family, each file calling into only those named before it (the constructor
// connects the handlers of all of them): main_window.cpp (construction, depth, mode, the
// landscape generated or opened, dialogs, the event loop's turns), main_window_drawing.cpp (the
// steps of a pass, the picture's size, progress), main_window_view.cpp (keys, buttons, slider),
// main_window_file.cpp (file, print, clipboard). When passes run is the PassScheduler's to say
// (ui/pass_scheduler.h).

#include <QMainWindow>
#include <QRgb>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "render/canvas.h"
#include "render/progress.h"
#include "render/qt/picture.h"
#include "ui/dialog_runner.h"
#include "ui/display_commands.h"
#include "ui/pass_scheduler.h"

class QButtonGroup;
class QFileDialog;
class QFrame;
class QLabel;
class QPrinter;
class QProgressBar;

namespace ui {

class PictureView;
class ScrollBar;
class TOptionsDlg;

// Letters a to z become A to Z; every other character stays as it is.
inline QChar AsciiUpper(QChar c) {
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
}

// The ply panel's text for a depth: "1 ply", "2 plys" ... "8 plys".
QString PlyCaption(std::int16_t plys);

// The window reports a pass's progress to itself (StepProgress), so it is a Progress only to the
// passes it runs, and it does the work of its passes only when its scheduler says so.
class TVarnello final : public QMainWindow,
                        public DisplayCommands,
                        private render::Progress,
                        private ScheduledWork {
    Q_OBJECT

public:
    // A canvas that draws through drawing, the canvas the window made for the pass (the raster
    // canvas on the picture, the painter's canvas on the page), and may watch it on the way.
    using CanvasFactory = std::function<std::unique_ptr<render::Canvas>(render::Canvas& drawing)>;

    // Seeds the generator and takes the depth, or a landscape file to open in place of the first
    // random landscape, from arguments (ui/command_line.h). No landscape is made or opened before
    // the picture first gets its size (FormResize). dialogs must outlive the window. Passes draw
    // through the canvases makeCanvas makes, when one is given (tests wrap the window's own
    // canvas to watch them), else on the window's canvas itself.
    TVarnello(DialogRunner& dialogs, const QStringList& arguments, CanvasFactory makeCanvas = {});
    ~TVarnello() override;

    // The windows that the Options and Help menus show; they are created after this one.
    void AttachWindows(TOptionsDlg& optionsDlg, QWidget& aboutBox, QWidget& keyboardHelp);

    // The picture as drawn so far and the grays its rendered shades are matched against.
    const QImage& Picture() const { return *Bitmap; }
    std::span<const QRgb> Palette() const { return BitmapPalette; }

    // Depth, mode and landscape; each keeps the status panels and the tool bar in step.
    void SetPlys(std::int16_t n);
    void SetDrawMode(std::uint8_t m) override;
    void GenerateLandscape() override;

    // The drawing pass: every command asks for a new picture through DrawLandscape, which only
    // asks a running pass to start again, and FormResize handles the picture's resizes; the
    // scheduler decides when each is served. RenderTo draws one pass on any canvas with the busy
    // cursor, the status text and the gauge (a print's page); a screen pass takes the same steps
    // after the clear of the picture.
    void FormResize();
    void RenderTo(render::Canvas& canvas, std::int16_t height, std::int16_t width,
                  const QString& status);
    void DrawLandscape() override;

    // View commands.
    void FormKeyPress(QChar key);
    void ModeBtnClick(int tag);
    void PlyBtnClick(int tag);
    void SeaLevelSldrScroll();
    void SealevelPnlResize();

    // File, Edit, Options and Help commands.
    void FileNew();
    void FileOpen();
    void FileSaveAs();
    void FilePrint();
    void FilePrintSetup();
    void FileExit();
    void EditCopy();
    void DisplayOptions1Click();
    void KbdCmdsItemClick();
    void HelpAbout();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Command = void (TVarnello::*)();

    // The widest and tallest output 16-bit coordinates reach, on the screen and on the page.
    static constexpr int MaxOutputSize = 32767;

    // Moves the gauge and lets the user's commands in when the pass has advanced a step.
    void StepProgress(std::uint16_t count) override;

    // The work of the passes, when the scheduler says so.
    void DrawScreenPass() override;
    void FitPicture() override;
    // Lets the event loop dispatch what is pending. During a print pass the user's input waits
    // until the page is done, so no command changes the landscape or the view under it.
    void ProcessEvents() override;
    void QueueResize() override;
    // Opens the file named on the command line; without one, or when it fails to open (which
    // has warned), generates a random landscape.
    void MakeFirstLandscape() override;
    void RunPictureCommand(PictureCommand command) override;

    QFrame* CreateToolBar(QWidget* parent);
    void CreateStatusBar(QWidget* parent);
    void CreateSeaLevelPanel(QWidget* parent);
    void CreateMenu();
    // Takes the keyboard back from the menu bar once none of its menus is open.
    void ReleaseMenuBar();
    // The file dialogs and the printer are made at the first command that needs them: building
    // them costs more than the first picture. The print and page set-up dialogs are made at each
    // use from the printer, which keeps what was chosen in them for the session.
    void CreateDialogs();

    // The view's size in device pixels, which the picture is made for.
    QSize ViewSize() const;
    // One pass's drawing on canvas, the window's own, through the factory's canvas when one was
    // given.
    void DrawThrough(render::Canvas& canvas, const std::function<void(render::Canvas&)>& draw);
    // What every pass does before and after its scene: the status text, a chance for the user's
    // commands, and the gauge.
    void BeginPass(const QString& status);
    void EndPass();
    // Runs a dialog through Dialogs and closes any popup it leaves open.
    bool RunDialog(QDialog& dialog);
    // Loads the file and brings the ply panel and buttons to its depth; a failed load warns and
    // changes nothing. Tells whether the file was loaded.
    bool OpenLandscape(const QString& fileName);
    void PrintPage();
    void SavePicture(const QString& fileName);
    void ShowMessage(const QString& text);
    void ShowWindow(QWidget* window);

    DialogRunner& Dialogs;
    CanvasFactory MakeCanvas;

    QFileDialog* OpenDialog = nullptr;
    QFileDialog* SaveDialog = nullptr;
    PictureView* Image = nullptr;
    QFrame* StatusPnl = nullptr;
    QLabel* PlyPnl = nullptr;
    QLabel* ModePnl = nullptr;
    QLabel* DebugPnl = nullptr;
    QProgressBar* DrawProgress = nullptr;
    QButtonGroup* PlyGroup = nullptr;   // Ply1 ... Ply8, their tags as ids
    QButtonGroup* ModeGroup = nullptr;  // OutlineBtn, FillBtn, RenderBtn
    QFrame* SealevelPnl = nullptr;
    ScrollBar* SeaLevelSldr = nullptr;
    QLabel* SeaLevelLbl = nullptr;
    TOptionsDlg* OptionsDlg = nullptr;
    QWidget* AboutBox = nullptr;
    QWidget* KeyboardHelp = nullptr;

    QString StartFile;            // named on the command line, until the first resize opens it
    std::int32_t FacetTotal = 0;  // finest facets of the running pass
    std::int32_t FacetsDone = 0;  // of them counted by StepProgress

    // Shared with the pass that draws on it, so a resize during a pass can replace it while the
    // pass still holds its painter on the old one.
    std::shared_ptr<QImage> Bitmap;
    // The size a screen pass draws at and the picture in Bitmap has: the view's as the latest
    // resize found it, or the last one a bitmap could be made for.
    QSize BitmapSize;
    bool PictureUnfit = false;  // the latest resize could not make a bitmap of the view's size
    std::array<QRgb, render::qt::GrayCount> BitmapPalette;
    std::unique_ptr<QPrinter> PagePrinter;  // made with the dialogs

    PassScheduler Passes{*this};
};

}  // namespace ui
