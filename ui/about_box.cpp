#include "ui/about_box.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "module_state/module_state.h"
#include "render/colors.h"
#include "render/polygon.h"
#include "render/progress.h"
#include "render/qt/image_canvas.h"
#include "render/qt/picture.h"
#include "render/settings.h"
#include "render/state.h"
#include "terrain/generate.h"
#include "terrain/grid.h"
#include "terrain/random.h"
#include "terrain/settings.h"
#include "terrain/state.h"
#include "ui/form_parts.h"

namespace ui {
namespace {

// The landscape of the about picture: a seed whose 6-ply landscape has hills behind and water in
// front at the sea level the window starts with.
constexpr std::uint32_t AboutSeed = 7;
constexpr std::uint8_t AboutPlys = 6;

}  // namespace

QImage DrawAboutPicture() {
    // The module state is lent to the picture and handed back whole, however drawing ends.
    const module_state::Guard<terrain::TerrainState, render::RenderState> borrowed;
    terrain::SeedRandom(AboutSeed);
    terrain::Plys = AboutPlys;
    terrain::SeaLevel = terrain::DefaultSeaLevel;
    terrain::GenerateTerrain();

    render::DrawMode = render::FilledMode;
    render::UseScreenColors();
    render::AbortRequested = false;

    QImage picture(AboutPictureSize, QImage::Format_RGB32);
    render::qt::ImageCanvas canvas(picture);
    render::NoProgress progress;
    render::qt::DrawPicture(canvas, progress,
                            {static_cast<std::int16_t>(AboutPictureSize.width()),
                             static_cast<std::int16_t>(AboutPictureSize.height())});
    return picture;
}

TAboutBox::TAboutBox(const QImage& picture, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About Varnello"));
    // A fixed dialog frame whose title bar offers only the system menu and the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(FormFont(17));
    move(455, 340);
    setFixedSize(622, 341);

    // The picture comes first so that the labels lie over it and it shows around their letters.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QPixmap::fromImage(picture));
    Image2->setGeometry(QRect({61, 13}, picture.size()));

    ProgName = FormLabel(*this, QStringLiteral("ProgName"), tr("Varnello 3.0"), {120, 12, 325, 35},
                         Qt::AlignLeft, LabelLines::AsWritten);
    ProgName->setFont(FormFont(30));
    // The licence and the copyright in the two lines the label was designed for.
    Copyright = FormLabel(*this, QStringLiteral("Copyright"),
                          tr("MIT licence, \u00A9 2026\nthe Varnello developers"),
                          {12, 172, 185, 41}, Qt::AlignLeft, LabelLines::AsWritten);
    Commissioned = FormLabel(*this, QStringLiteral("Commissioned"),
                             tr("Varnello grows a landscape from one triangle, split again and "
                                "again with random rises and falls, and paints it from the back "
                                "to the front."),
                             {12, 228, 285, 97}, Qt::AlignLeft, LabelLines::WordWrapped);

    BitBtn1 = OkBitBtn(*this, QStringLiteral("BitBtn1"), {486, 296});

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
}

void TAboutBox::BitBtn1Click() { hide(); }

}  // namespace ui
