#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

#include "render/settings.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/landscape_file.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"
#include "ui/command_line.h"
#include "ui/file_names.h"
#include "ui/form_parts.h"
#include "ui/glyphs.h"
#include "ui/options_dialog.h"
#include "ui/picture_view.h"
#include "ui/scroll_bar.h"

namespace ui {
namespace {

// The tool bar and the status bar are 41 pixels high, the sea-level panel 44 wide.
constexpr int BarHeight = 41;
constexpr int SeaLevelPanelWidth = 44;
// The buttons sit centred in the 41-pixel bar: 5 above and 31 high leave 5 below. The status
// fields do the same with 8 above and 25 high, which leaves 8.
constexpr int SpeedButtonTop = 5;
constexpr int SpeedButtonSize = 31;
constexpr int StatusPanelTop = 8;
constexpr int StatusPanelHeight = 25;

// Button groups: the ply buttons carry their depth as tag, the mode buttons their DrawMode.
constexpr std::array<int, 8> PlyButtonLefts{168, 196, 224, 252, 280, 308, 336, 364};

struct ModeButton {
    const char* name;
    const char* caption;
    const char* hint;
    int left;
    const char* panelCaption;
};
// The order of the rows must follow the DrawMode values, because the row's index becomes the
// button's id and the mode picks the row for the status bar. caption is the letter on the button,
// panelCaption the text in the status field.
constexpr std::array<ModeButton, 3> ModeButtons{{
    {"OutlineBtn", "O", "Outline mode", 400, "Outline Mode"},
    {"FillBtn", "F", "Filled mode", 428, "Fill Mode"},
    {"RenderBtn", "R", "Rendered Mode", 456, "Render Mode"},
}};

// A panel with a one-pixel bevel, raised for the bars and lowered for the status fields.
void SetBevel(QFrame* frame, QFrame::Shadow shadow) {
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(shadow);
    frame->setLineWidth(1);
}

QFrame* MakePanel(const char* name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    SetBevel(panel, QFrame::Raised);
    return panel;
}

// A status-bar field: a lowered panel whose caption is centred.
QLabel* MakeStatusField(const char* name, int left, int width, QWidget* parent) {
    auto* field = new QLabel(parent);
    field->setObjectName(QLatin1String(name));
    SetBevel(field, QFrame::Sunken);
    field->setAlignment(Qt::AlignCenter);
    field->setGeometry(left, StatusPanelTop, width, StatusPanelHeight);
    return field;
}

// A tool-bar button; speed buttons never take the keyboard focus, so every key reaches the
// window's own key handler.
QToolButton* MakeSpeedButton(const char* name, int left, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, SpeedButtonTop, SpeedButtonSize, SpeedButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    return button;
}

// A checkable button only stays down when clicked. Releasing the others is the work of the
// QButtonGroup that the caller adds it to, which is exclusive by default.
QToolButton* MakeGroupButton(const char* name, const QString& caption, int left, const QFont& font,
                             QWidget* parent) {
    QToolButton* button = MakeSpeedButton(name, left, parent);
    button->setText(caption);
    button->setFont(font);
    button->setCheckable(true);
    return button;
}

// Qt's own file dialog rather than the desktop's, so that a name typed without an extension gets
// the default one alike everywhere.
QFileDialog* MakeFileDialog(const char* name, QFileDialog::AcceptMode acceptMode,
                            QFileDialog::FileMode fileMode, const QStringList& filters,
                            QWidget* parent) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(acceptMode);
    dialog->setFileMode(fileMode);
    dialog->setNameFilters(filters);
    // Return on a folder's name enters the folder, which the dialog's listing then takes as its
    // root, and Qt leaves the list that completed the name on the screen, with nothing in it,
    // until the dialog closes (the Qt assumption "file dialog's listing" in
    // tests/support/qt_assumptions.h).
    if (const auto* listing = dialog->findChild<QFileSystemModel*>()) {
        QObject::connect(listing, &QFileSystemModel::rootPathChanged, dialog, [dialog] {
            for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
                completer->popup()->hide();
            }
        });
    }
    return dialog;
}

}  // namespace

// 1 gives "1 ply" and 7 gives "7 plys"; zero and negative values would take the singular as well.
QString PlyCaption(std::int16_t plys) {
    return QString::number(plys) + (plys > 1 ? QStringLiteral(" plys") : QStringLiteral(" ply"));
}

TVarnello::TVarnello(DialogRunner& dialogs, const QStringList& arguments, CanvasFactory makeCanvas)
    : Dialogs(dialogs),
      MakeCanvas(std::move(makeCanvas)),
      Bitmap(std::make_shared<QImage>()),
      BitmapPalette(render::qt::GrayPalette()) {
    setObjectName(QStringLiteral("Varnello"));
    setWindowTitle(QStringLiteral("Varnello 3.0"));
    setFont(FormFont(17));
    move(338, 176);
    resize(ClientSizeWithin({640, 480}));

    auto* client = new QWidget(this);
    auto* rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    QFrame* speedBar = CreateToolBar(client);
    Image = new PictureView(client);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image->SetBitmap(Bitmap);
    CreateSeaLevelPanel(client);
    CreateStatusBar(client);
    rows->addWidget(speedBar);
    middle->addWidget(Image, 1);
    middle->addWidget(SealevelPnl);
    rows->addLayout(middle, 1);
    rows->addWidget(StatusPnl);
    setCentralWidget(client);
    CreateMenu();

    // The picture's size is what the passes draw at, so its resizes drive FormResize, the first
    // of them when the window is first shown.
    Image->installEventFilter(this);
    SealevelPnl->installEventFilter(this);

    terrain::SeedRandom(terrain::ClockSeed());
    SetPlys(CommandLinePlys(arguments));
    StartFile = CommandLineFile(arguments);
}

// Defined here, where QPrinter is a complete type, so that the printer PagePrinter holds can be
// deleted.
TVarnello::~TVarnello() = default;

QFrame* TVarnello::CreateToolBar(QWidget* parent) {
    QFrame* speedBar = MakePanel("SpeedBar", parent);
    speedBar->setFixedHeight(BarHeight);

    struct CommandButton {
        const char* name;
        int left;
        const char* hint;
        ToolGlyphKind glyph;
        Command command;
    };
    const CommandButton commandButtons[] = {
        {"SpeedButton1", 10, "New Landscape", ToolGlyphKind::NewPage, &TVarnello::FileNew},
        {"SpeedButton2", 39, "Load landscape", ToolGlyphKind::OpenFolder, &TVarnello::FileOpen},
        {"SpeedButton3", 69, "Save  landscape", ToolGlyphKind::Diskette, &TVarnello::FileSaveAs},
        {"SpeedButton4", 98, "Print  landscape", ToolGlyphKind::Printer, &TVarnello::FilePrint},
        {"SpeedButton5", 133, "Copy landscape to clipboard", ToolGlyphKind::TwoPages,
         &TVarnello::EditCopy},
        {"SpeedButton6", 491, "About Varnello", ToolGlyphKind::Information, &TVarnello::HelpAbout},
    };
    for (const CommandButton& b : commandButtons) {
        QToolButton* button = MakeSpeedButton(b.name, b.left, speedBar);
        button->setToolTip(QLatin1String(b.hint));
        button->setIcon(ToolGlyph(b.glyph));
        // clicked carries a bool that the commands do not take. Qt lets a slot take fewer
        // arguments than its signal, so one Command type serves both these buttons and the menu
        // items.
        connect(button, &QToolButton::clicked, this, b.command);
    }

    // The group only tracks the buttons; speedBar, their parent, owns them.
    PlyGroup = new QButtonGroup(this);
    PlyGroup->setObjectName(QStringLiteral("PlyGroup"));
    QFont plyFont = FormFont(18);
    plyFont.setBold(true);
    // Tags count from 1 and the array from 0: depth 7 takes PlyButtonLefts[6], so its button
    // stands at 336 and has the id 7.
    for (int tag = 1; tag <= static_cast<int>(PlyButtonLefts.size()); ++tag) {
        const QString name = QStringLiteral("Ply%1").arg(tag);
        QToolButton* button =
            MakeGroupButton(name.toLatin1().constData(), QString::number(tag),
                            PlyButtonLefts[static_cast<std::size_t>(tag - 1)], plyFont, speedBar);
        PlyGroup->addButton(button, tag);
    }
    // idClicked is emitted for clicks and not for setChecked, so SetPlys can check a button
    // without coming back through PlyBtnClick. The mode group relies on the same rule.
    connect(PlyGroup, &QButtonGroup::idClicked, this, &TVarnello::PlyBtnClick);

    ModeGroup = new QButtonGroup(this);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    QFont modeFont = FormFont(17);
    modeFont.setBold(true);
    for (int tag = 0; tag < static_cast<int>(ModeButtons.size()); ++tag) {
        const ModeButton& m = ModeButtons[static_cast<std::size_t>(tag)];
        QToolButton* button =
            MakeGroupButton(m.name, QLatin1String(m.caption), m.left, modeFont, speedBar);
        button->setToolTip(QLatin1String(m.hint));
        ModeGroup->addButton(button, tag);
    }
    // Only the button is checked here. SetDrawMode cannot be used yet, as it also writes to
    // ModePnl, which CreateStatusBar makes later and gives the matching caption.
    ModeGroup->button(render::OutlinedMode)->setChecked(true);
    connect(ModeGroup, &QButtonGroup::idClicked, this, &TVarnello::ModeBtnClick);
    return speedBar;
}

void TVarnello::CreateStatusBar(QWidget* parent) {
    StatusPnl = MakePanel("StatusPnl", parent);
    StatusPnl->setFixedHeight(BarHeight);
    PlyPnl = MakeStatusField("PlyPnl", 8, 73, StatusPnl);
    ModePnl = MakeStatusField("ModePnl", 92, 125, StatusPnl);
    ModePnl->setText(QLatin1String(ModeButtons[render::OutlinedMode].panelCaption));

    auto* gaugePnl = new QFrame(StatusPnl);
    gaugePnl->setObjectName(QStringLiteral("GaugePnl"));
    SetBevel(gaugePnl, QFrame::Sunken);
    gaugePnl->setGeometry(228, StatusPanelTop, 125, StatusPanelHeight);
    DrawProgress = new QProgressBar(gaugePnl);
    DrawProgress->setObjectName(QStringLiteral("DrawProgress"));
    // The bar lies one pixel inside its 125 x 25 panel on every side, hence 123 x 23, so it does
    // not paint over the sunken bevel.
    DrawProgress->setGeometry(1, 1, 123, 23);
    DrawProgress->setRange(0, 100);
    DrawProgress->setTextVisible(false);
    DrawProgress->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background-color: teal; }"
                       "QProgressBar::chunk { background-color: lime; }"));
    // An explicit hide keeps the bar hidden when its parents are shown; without it, it would
    // appear together with the window.
    DrawProgress->hide();

    // Its width follows the status bar (FitPicture).
    DebugPnl = MakeStatusField("DebugPnl", 364, 125, StatusPnl);
}

void TVarnello::CreateSeaLevelPanel(QWidget* parent) {
    SealevelPnl = MakePanel("SealevelPnl", parent);
    SealevelPnl->setFixedWidth(SeaLevelPanelWidth);
    SeaLevelLbl = new QLabel(QStringLiteral("Sea Lvl"), SealevelPnl);
    SeaLevelLbl->setObjectName(QStringLiteral("SeaLevelLbl"));
    SeaLevelLbl->setGeometry(1, 8, 33, 41);
    SeaLevelLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    SeaLevelLbl->setWordWrap(true);

    // The position is the negated sea level: the top end is the highest level, the bottom end the
    // lowest.
    SeaLevelSldr = new ScrollBar(Qt::Vertical, SealevelPnl);
    SeaLevelSldr->setObjectName(QStringLiteral("SeaLevelSldr"));
    SeaLevelSldr->setGeometry(12, 56, 22, 200);
    // Negation swaps the limits, so the highest level gives the smallest position and comes first.
    // A level of 100, for example, stands at position -100, and code that reads the slider has to
    // negate again.
    SeaLevelSldr->setRange(-terrain::MaxSeaLevel, -terrain::MinSeaLevel);
    // The value must be set after the range: Qt clamps it to the current range, which starts as 0
    // to 99, so a negative position would be lost.
    SeaLevelSldr->setValue(-terrain::DefaultSeaLevel);
    SeaLevelSldr->setSingleStep(10);
    SeaLevelSldr->setPageStep(250);
    // Without the focus the slider leaves the keys to the window, as the speed buttons do.
    SeaLevelSldr->setFocusPolicy(Qt::NoFocus);
    // The sea level follows the slider only when a scrolling action ends, never while the thumb
    // is dragged.
    connect(SeaLevelSldr, &QScrollBar::sliderReleased, this, &TVarnello::SeaLevelSldrScroll);
    connect(SeaLevelSldr, &ScrollBar::scrollEnded, this, &TVarnello::SeaLevelSldrScroll);
}

void TVarnello::CreateMenu() {
    QMenuBar* mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu"));

    struct Item {
        const char* name;  // nullptr for a separator
        const char* caption;
        const char* hint;
        // A null command is what marks a separator; separators still have an object name, such as
        // N1.
        Command command;
    };
    // The items are read only while addMenu runs and connect copies the command, so the tables
    // below can be local arrays.
    const auto addMenu = [&](const char* name, const QString& title, std::span<const Item> items) {
        QMenu* menu = mainMenu->addMenu(title);
        menu->setObjectName(QLatin1String(name));
        for (const Item& item : items) {
            QAction* action =
                item.command ? menu->addAction(tr(item.caption)) : menu->addSeparator();
            action->setObjectName(QLatin1String(item.name));
            // Hints are kept with the items; nothing shows them.
            action->setStatusTip(QLatin1String(item.hint));
            if (item.command) connect(action, &QAction::triggered, this, item.command);
        }
        // Queued, so that it looks once the menu bar has finished with the closing menu.
        connect(menu, &QMenu::aboutToHide, this, &TVarnello::ReleaseMenuBar, Qt::QueuedConnection);
    };
    const Item fileItems[] = {
        {"FileNewItem", "&New", "Create a new file", &TVarnello::FileNew},
        {"FileOpenItem", "&Open...", "Open an existing file", &TVarnello::FileOpen},
        {"FileSaveAsItem", "Save &As...", "Save current file under a new name",
         &TVarnello::FileSaveAs},
        {"N1", "", "", nullptr},
        {"FilePrintItem", "&Print", "Print current file", &TVarnello::FilePrint},
        {"FilePrintSetupItem", "P&rint Setup...", "Change printer setup",
         &TVarnello::FilePrintSetup},
        {"N4", "", "", nullptr},
        {"FileExitItem", "E&xit", "Exit this application", &TVarnello::FileExit},
    };
    const Item editItems[] = {
        {"EditCopyItem", "&Copy", "Copy selected item to clipboard", &TVarnello::EditCopy},
    };
    const Item optionItems[] = {
        {"DisplayOptions1", "&Display Options ...", "", &TVarnello::DisplayOptions1Click},
    };
    const Item helpItems[] = {
        {"KbdCmdsItem", "&Keyboard Commands ...", "", &TVarnello::KbdCmdsItemClick},
        {"HelpAboutItem", "&About...", "Show program information", &TVarnello::HelpAbout},
    };
    addMenu("FileMenu", tr("&File"), fileItems);
    addMenu("EditMenu", tr("&Edit"), editItems);
    addMenu("Options1", tr("&Options"), optionItems);
    addMenu("HelpMenu", tr("&Help"), helpItems);
    mainMenu->installEventFilter(this);
}

// Makes the printer and both file dialogs on the first call. PagePrinter doubles as the sign that
// they exist, so later calls return at once; code that uses OpenDialog or SaveDialog must call
// this first.
void TVarnello::CreateDialogs() {
    if (PagePrinter) return;
    PagePrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    OpenDialog = MakeFileDialog("OpenDialog", QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                {QStringLiteral("Landscape file (*.vn)")}, this);
    SaveDialog = MakeFileDialog(
        "SaveDialog", QFileDialog::AcceptSave, QFileDialog::AnyFile,
        {QStringLiteral("Landscape file (*.vn)"), QStringLiteral("Bitmap file (*.bmp)")}, this);
    // A name typed without an extension gets this one: "demo" becomes "demo.vn".
    SaveDialog->setDefaultSuffix(QStringLiteral("vn"));
}

void TVarnello::AttachWindows(TOptionsDlg& optionsDlg, QWidget& aboutBox, QWidget& keyboardHelp) {
    OptionsDlg = &optionsDlg;
    AboutBox = &aboutBox;
    KeyboardHelp = &keyboardHelp;
    // When one of them closes, the keyboard comes back to this window.
    for (QWidget* window : {static_cast<QWidget*>(OptionsDlg), AboutBox, KeyboardHelp}) {
        window->installEventFilter(this);
    }
}

// Sets the depth and its display together, but generates and draws nothing; that is left to the
// caller. The caption shows n itself while terrain::Plys gets the result of Low8, so the two agree
// only for values that Low8 leaves unchanged.
void TVarnello::SetPlys(std::int16_t n) {
    terrain::Plys = terrain::Low8(n);
    PlyPnl->setText(PlyCaption(n));
    // The group releases the other ply buttons; a depth no button carries changes none.
    if (QAbstractButton* button = PlyGroup->button(n)) button->setChecked(true);
}

void TVarnello::SetDrawMode(std::uint8_t m) {
    render::DrawMode = m;
    // Modes 0 to 2 have a row and a button. A larger one, such as 3, is still stored in
    // render::DrawMode, but the panel and the buttons stay as they were, and the table is not read
    // past its end.
    if (m >= ModeButtons.size()) return;
    ModePnl->setText(QLatin1String(ModeButtons[m].panelCaption));
    ModeGroup->button(m)->setChecked(true);
}

void TVarnello::ProcessEvents() {
    QCoreApplication::processEvents(Passes.Phase() == PassPhase::Printing
                                        ? QEventLoop::ExcludeUserInputEvents
                                        : QEventLoop::AllEvents);
}

void TVarnello::GenerateLandscape() {
    PlyPnl->setText(PlyCaption(terrain::Plys));
    DebugPnl->setText(QStringLiteral("Generating"));
    // Both captions show before the work starts.
    ProcessEvents();
    terrain::GenerateTerrain();
    Passes.LandscapeMade();
}

void TVarnello::MakeFirstLandscape() {
    if (StartFile.isEmpty() || !OpenLandscape(std::exchange(StartFile, {}))) GenerateLandscape();
}

bool TVarnello::OpenLandscape(const QString& fileName) {
    terrain::FileError error;
    // A failed load changes nothing, so the picture, the depth and the buttons stay.
    // A device or a FIFO is no landscape, and reading one could wait for ever.
    if (!terrain::LoadLandscape(ToPath(fileName), &error, terrain::LoadFrom::RegularFile)) {
        // "Cannot open x.vn: No such file or directory.", the step said once.
        constexpr std::string_view opening = "cannot open: ";
        const std::string_view reason = error.reason;
        ShowMessage(tr("Cannot open %1: %2.")
                        .arg(Shown(fileName), QString::fromUtf8(reason.starts_with(opening)
                                                                    ? reason.substr(opening.size())
                                                                    : reason)));
        return false;
    }
    // Plys holds the loaded depth; this brings the panel and the ply buttons to it.
    SetPlys(terrain::Plys);
    return true;
}

bool TVarnello::RunDialog(QDialog& dialog) {
    QWidget* const active = QApplication::activeWindow();
    const bool confirmed = Dialogs.Run(dialog);
    // A dialog can end while a popup of its own is still open: a file name's completion list
    // stays on the screen when Return accepts the name that it shows, and it takes the next
    // click. A modal dialog has just ended, so every popup still open is one of its own.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::Popup && widget->isVisible()) widget->hide();
    }
    // The keyboard goes back to the window that had it, or else here: without a window manager
    // nothing else would bring it back.
    if (isVisible()) (active && active->isVisible() ? active : this)->activateWindow();
    return confirmed;
}

void TVarnello::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Ok, this);
    RunDialog(box);
}

// Brings a window to the front whether it was hidden or already open behind another, where show
// alone would change nothing. A null pointer is ignored.
void TVarnello::ShowWindow(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

// show returns without waiting for the window to close, so this command and the two below end at
// once.
void TVarnello::DisplayOptions1Click() { ShowWindow(OptionsDlg); }

void TVarnello::KbdCmdsItemClick() { ShowWindow(KeyboardHelp); }

void TVarnello::HelpAbout() { ShowWindow(AboutBox); }

}  // namespace ui
