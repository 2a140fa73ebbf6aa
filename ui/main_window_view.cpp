// The view commands: keys, the ply and mode buttons and the sea-level slider. Each compares the
// value asked for with the current one and acts only on a change; a new depth makes a new
// landscape, a new mode or sea level only redraws.

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QWindow>

#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/settings.h"
#include "terrain/wrap16.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/picture_view.h"
#include "ui/scroll_bar.h"
#include "ui/window_settings.h"

namespace ui {

void TVarnello::keyPressEvent(QKeyEvent* event) {
    // Every control of the window refuses the focus, so each typed character comes here first.
    // It is not consumed. A key held with Alt, Ctrl or Meta is a shortcut, not a typed character:
    // Alt and a letter is for the menus alone, even when no menu has that letter.
    constexpr Qt::KeyboardModifiers shortcut =
        Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
    if (event->text().size() == 1 && !(event->modifiers() & shortcut)) {
        FormKeyPress(event->text().front());
    }
    QMainWindow::keyPressEvent(event);
}

void TVarnello::FormKeyPress(QChar key) {
    std::int16_t newDepth = terrain::Plys;
    std::uint8_t newMode = render::DrawMode;
    bool regenerate = false;
    bool redraw = false;

    const QChar c = AsciiUpper(key);
    if (c == u'+') {
        if (newDepth < terrain::MaxPlys) ++newDepth;
    } else if (c == u'-') {
        if (newDepth > terrain::MinPlys) --newDepth;
    } else if (c >= u'1' && c <= u'8') {
        newDepth = static_cast<std::int16_t>(c.unicode() - u'0');
    } else if (c == u' ') {
        regenerate = true;
    } else if (c == u'O') {
        newMode = render::OutlinedMode;
    } else if (c == u'F') {
        newMode = render::FilledMode;
    } else if (c == u'R') {
        newMode = render::RenderedMode;
    }

    if ((newMode != render::DrawMode || newDepth != terrain::Plys) && OptionsDlg) {
        OptionsDlg->SyncControls(newMode, ui::DrawSpeed, newDepth);
    }
    if (regenerate || newDepth != terrain::Plys) {
        SetPlys(newDepth);
        GenerateLandscape();
        redraw = true;
    }
    // A new depth has set redraw already; only the mode is left to look at.
    if (redraw || newMode != render::DrawMode) {
        SetDrawMode(newMode);
        DrawLandscape();
    }
}

void TVarnello::ModeBtnClick(int tag) {
    const std::uint8_t m = terrain::Low8(tag);
    if (m == render::DrawMode) return;
    SetDrawMode(m);
    DrawLandscape();
}

void TVarnello::PlyBtnClick(int tag) {
    const std::int16_t n = terrain::Wrap16(tag);
    if (n == terrain::Plys) return;
    SetPlys(n);
    GenerateLandscape();
    DrawLandscape();
}

void TVarnello::SeaLevelSldrScroll() {
    // A drag ends with both the thumb's release and the end of the action; the second finds the
    // sea level already set, so one action redraws at most once.
    const std::int32_t v = -SeaLevelSldr->value();
    if (v == std::int32_t{terrain::SeaLevel}) return;
    terrain::SeaLevel = terrain::WrapU16(static_cast<std::uint32_t>(v));
    DrawLandscape();
}

void TVarnello::SealevelPnlResize() {
    // The slider fills the panel below the label and leaves a bottom margin as wide as the
    // label's top margin.
    SeaLevelSldr->resize(SeaLevelSldr->width(),
                         SealevelPnl->height() - SeaLevelSldr->y() - SeaLevelLbl->y());
}

void TVarnello::ReleaseMenuBar() {
    // The menu bar takes the keyboard focus when Alt is tapped, when a menu is opened with its
    // access key and when the arrow keys walk from one menu to the next, and it keeps it after
    // its menus have closed: no other control of the window takes the focus back. While it has
    // it, the plain letters of the view commands open the menus that share them (F the File
    // menu, O the Options menu), so the window takes the focus back as soon as no menu is open.
    if (QApplication::activePopupWidget() || focusWidget() != menuBar()) return;
    menuBar()->clearFocus();
}

bool TVarnello::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuBar() && event->type() == QEvent::FocusIn) {
        // Looked at once the menu bar has taken the focus and opened the menu it took it for.
        QMetaObject::invokeMethod(this, &TVarnello::ReleaseMenuBar, Qt::QueuedConnection);
    }
    if (watched == Image && event->type() == QEvent::Show) {
        // The window is shown: it takes the keyboard, and on a screen of another pixel density
        // the same view has another size in device pixels.
        activateWindow();
        if (windowHandle()) {
            connect(windowHandle(), &QWindow::screenChanged, this, &TVarnello::FormResize,
                    Qt::UniqueConnection);
        }
    }
    const bool ownWindow = watched == OptionsDlg || watched == AboutBox || watched == KeyboardHelp;
    if (ownWindow && event->type() == QEvent::Hide && isVisible() &&
        (!QApplication::activeWindow() || QApplication::activeWindow() == watched)) {
        // One of the program's windows closes while it has the keyboard: the keyboard comes back
        // here, where nothing else would bring it without a window manager.
        activateWindow();
    }
    if (event->type() == QEvent::Resize) {
        if (watched == Image) FormResize();
        if (watched == SealevelPnl) SealevelPnlResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace ui
