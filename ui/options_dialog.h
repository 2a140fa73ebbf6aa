#pragma once
// The options dialog: display mode, display speed and detail (the depth). Unlike the main
// window's keys and buttons it changes the depth without generating and the mode without
// redrawing; Redraw and Generate then apply them. Shown modelessly; closing only hides it.

#include <QDialog>
#include <cstdint>

#include "ui/display_commands.h"

class QButtonGroup;
class QGroupBox;
class QScrollBar;

namespace ui {

class TOptionsDlg final : public QDialog {
    Q_OBJECT

public:
    // A window of its own, placed over parent (the main window); main carries out its commands.
    TOptionsDlg(DisplayCommands& main, QWidget* parent);

    // Sets the three controls without acting on them: the notifications that this causes are
    // ignored.
    void SyncControls(std::uint8_t mode, std::uint8_t speed, std::int16_t depth);

    void DisplayModeClick(int index);
    void DisplaySpeedClick(int index);
    void DetailLvlChange(int position);
    void RedrawBtnClick();
    void RegenBtnClick();
    void CloseBtnClick();

protected:
    // Each showing starts from the current settings.
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* MakeRadioGroup(const char* name, const QString& caption, int left,
                                 const char* const (&items)[3]);

    DisplayCommands& Main;
    QButtonGroup* DisplayMode = nullptr;   // item i is DrawMode i
    QButtonGroup* DisplaySpeed = nullptr;  // item i is DrawSpeed i
    QScrollBar* DetailLvl = nullptr;       // the position is the depth
    bool Updating = false;
};

}  // namespace ui
