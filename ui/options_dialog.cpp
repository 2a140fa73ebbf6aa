/*
 * Turns the user's choices in the options window into changes of shared settings and calls on the
 * main window's command interface. The constructor gives the controls their starting values before
 * it connects any signal, so building the dialog changes no setting. Each showing then copies the
 * global settings into the controls through SyncControls, which holds Updating true so that the
 * handlers return early. A chosen mode is passed to Main, while speed and depth are written
 * straight to their globals.
 */
#include "ui/options_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "render/settings.h"
#include "terrain/grid.h"
#include "terrain/wrap16.h"
#include "ui/form_parts.h"
#include "ui/scroll_bar.h"
#include "ui/window_settings.h"

namespace ui {
namespace {

constexpr int GroupTop = 20;
constexpr int GroupWidth = 141;
constexpr int GroupHeight = 112;
constexpr int ButtonTop = 216;
constexpr int ButtonWidth = 89;
constexpr int ButtonHeight = 33;

QPushButton* MakeButton(const char* name, const QString& caption, int left, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, ButtonTop, ButtonWidth, ButtonHeight);
    // A dialog's push buttons are auto-default unless told otherwise, and Enter pressed in another
    // control would then click one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TOptionsDlg::TOptionsDlg(DisplayCommands& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Main(main) {
    setObjectName(QStringLiteral("OptionsDlg"));
    setWindowTitle(QStringLiteral("Varnello Options"));
    // The dialog's text is bold throughout, in the forms' own face.
    QFont systemFont = FormFont(17);
    systemFont.setBold(true);
    setFont(systemFont);
    setFixedSize(384, 265);

    // The order counts: an item's place becomes its button id and so the value of the setting, as
    // "&High" at index 2 is HighSpeed.
    constexpr const char* modeItems[] = {"&Outlined", "&Filled", "&Rendered"};
    constexpr const char* speedItems[] = {"&Low", "&Medium", "&High"};
    DisplayMode = MakeRadioGroup("DisplayMode", tr("Display Mode"), 33, modeItems);
    DisplaySpeed = MakeRadioGroup("DisplaySpeed", tr("Display Speed"), 212, speedItems);
    // The selections it is made with; every showing replaces them.
    DisplayMode->button(render::OutlinedMode)->setChecked(true);
    DisplaySpeed->button(HighSpeed)->setChecked(true);

    auto* detailLbl = new QLabel(tr("&Detail"), this);
    detailLbl->setObjectName(QStringLiteral("DetailLbl"));
    detailLbl->setGeometry(33, 148, 46, 20);
    DetailLvl = new ScrollBar(Qt::Horizontal, this);
    DetailLvl->setObjectName(QStringLiteral("DetailLvl"));
    DetailLvl->setGeometry(33, 176, 320, 22);
    // Set before the value, because a scroll bar clamps its value to the range it has at that
    // moment.
    DetailLvl->setRange(terrain::MinPlys, terrain::MaxPlys);
    DetailLvl->setValue(terrain::MinPlys);
    DetailLvl->setSingleStep(1);
    DetailLvl->setPageStep(2);
    DetailLvl->setFocusPolicy(Qt::StrongFocus);
    detailLbl->setBuddy(DetailLvl);

    // The row ends flush with the scroll bar: 264 + 89 = 353 and 33 + 320 = 353.
    QPushButton* redrawBtn = MakeButton("RedrawBtn", tr("Redra&w"), 33, this);
    QPushButton* regenBtn = MakeButton("RegenBtn", tr("&Generate"), 149, this);
    QPushButton* closeBtn = MakeButton("CloseBtn", tr("&Close"), 264, this);

    // checkedButton is null while nothing is checked, so this must follow the initial selections.
    setTabOrder(DisplayMode->checkedButton(), DisplaySpeed->checkedButton());
    setTabOrder(DisplaySpeed->checkedButton(), DetailLvl);
    setTabOrder(DetailLvl, redrawBtn);
    setTabOrder(redrawBtn, regenBtn);
    setTabOrder(regenBtn, closeBtn);

    // The controls notify also when SyncControls sets them; the handlers ignore that.
    connect(DisplayMode, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A new selection toggles two items, the old one off and the new one on; acting on the
        // latter handles each change once.
        if (checked) DisplayModeClick(id);
    });
    connect(DisplaySpeed, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) DisplaySpeedClick(id);
    });
    connect(DetailLvl, &QScrollBar::valueChanged, this, &TOptionsDlg::DetailLvlChange);
    connect(redrawBtn, &QPushButton::clicked, this, &TOptionsDlg::RedrawBtnClick);
    connect(regenBtn, &QPushButton::clicked, this, &TOptionsDlg::RegenBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &TOptionsDlg::CloseBtnClick);
}

QButtonGroup* TOptionsDlg::MakeRadioGroup(const char* name, const QString& caption, int left,
                                          const char* const (&items)[3]) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, GroupTop, GroupWidth, GroupHeight);
    // The box owns the group and the dialog owns the box, so callers must not delete the result.
    auto* group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name) + QStringLiteral("Items"));
    // The items share the box's height below its caption evenly, as a radio group lays them out.
    constexpr int itemTop = 24, itemPitch = 28, itemHeight = 24;
    // The tops are 24, 52 and 80, so the last item ends at 104, within the box's height of 112.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(tr(items[i]), box);
        item->setGeometry(8, itemTop + i * itemPitch, GroupWidth - 16, itemHeight);
        // Without an explicit id the group would assign negative ones, and looking up an item by
        // its setting would fail.
        group->addButton(item, i);
    }
    return group;
}

void TOptionsDlg::SyncControls(std::uint8_t mode, std::uint8_t speed, std::int16_t depth) {
    // The signals arrive during the calls below, while this is still true; leaving the function
    // restores the earlier value.
    const QScopedValueRollback<bool> updating(Updating, true);
    // An id without an item gives null, and the selection then stays as it was.
    if (QAbstractButton* item = DisplayMode->button(mode)) item->setChecked(true);
    if (QAbstractButton* item = DisplaySpeed->button(speed)) item->setChecked(true);
    DetailLvl->setValue(depth);
}

void TOptionsDlg::showEvent(QShowEvent* event) {
    SyncControls(render::DrawMode, ui::DrawSpeed, terrain::Plys);
    QDialog::showEvent(event);
}

void TOptionsDlg::DisplayModeClick(int index) {
    // Without this check, showing the dialog would send the current mode back to Main as a
    // command.
    if (Updating) return;
    Main.SetDrawMode(terrain::Low8(index));
}

void TOptionsDlg::DisplaySpeedClick(int index) {
    if (Updating) return;
    // Read at every progress step, so a running pass takes it from its next step.
    ui::DrawSpeed = terrain::Low8(index);
}

void TOptionsDlg::DetailLvlChange(int position) {
    if (Updating) return;
    // No generation: the ply panel and the ply buttons stay until the next SetPlys.
    terrain::Plys = terrain::Low8(position);
}

void TOptionsDlg::RedrawBtnClick() { Main.DrawLandscape(); }

void TOptionsDlg::RegenBtnClick() {
    // Generation comes first, or the drawing would still show the previous landscape.
    Main.GenerateLandscape();
    Main.DrawLandscape();
}

void TOptionsDlg::CloseBtnClick() { close(); }

}  // namespace ui
