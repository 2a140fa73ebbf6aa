// The steps of a drawing pass, the picture's size and the progress gauge. Every command asks for
// a new picture through DrawLandscape, and the scheduler (ui/pass_scheduler.h) decides when the
// passes run. While a screen pass runs, the event loop gets control only at the pass's
// processing points (the start of the pass, after the clear, and each move of the gauge), so
// command handlers run nested inside the pass; a handler that asks for a redraw there only sets
// AbortRequested, and the pass abandons itself right after that point by raising
// EAbortedDrawing, which the scheduler catches to start again with the settings then in force.
// The newest request always wins.

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <new>
#include <utility>

#include "render/colors.h"
#include "render/pass.h"
#include "render/projection.h"
#include "render/qt/image_canvas.h"
#include "terrain/grid.h"
#include "terrain/wrap16.h"
#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/window_settings.h"

namespace ui {
namespace {

// A bitmap of the size in the button-face colour, or nothing when there is not the memory for
// one. A bitmap is never empty, so a painter can begin on it even when the window leaves the
// picture no room.
std::shared_ptr<QImage> NewBitmap(QSize size) {
    try {
        auto bitmap = std::make_shared<QImage>(size.expandedTo({1, 1}), QImage::Format_RGB32);
        // Qt gives a null image when it cannot allocate the pixels (the Qt assumption "image
        // without memory" in tests/support/qt_assumptions.h).
        if (bitmap->isNull()) return nullptr;
        bitmap->fill(QGuiApplication::palette().color(QPalette::Button));
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The busy cursor while a pass runs, taken down however the pass ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

QSize TVarnello::ViewSize() const {
    // The view's logical size times the ratio of its device pixels, rounded: at a desktop scale of
    // 150 % a view 400 wide is drawn 600 pixels wide, as sharp as the text beside it.
    return Image->size() * Image->devicePixelRatioF();
}

void TVarnello::FormResize() { Passes.PictureResized(); }

void TVarnello::FitPicture() {
    DebugPnl->resize(StatusPnl->width() - DebugPnl->x() - 8, DebugPnl->height());
    const QSize size = ViewSize();
    const bool drawable = size.width() <= MaxOutputSize && size.height() <= MaxOutputSize;
    std::shared_ptr<QImage> bitmap = drawable ? NewBitmap(size) : nullptr;
    if (!bitmap) {
        // The picture, the output size and the landscape stay as they were; the passes go on
        // drawing at the old size. One warning for a run of resizes that all fail.
        if (std::exchange(PictureUnfit, true)) return;
        const QString reason =
            drawable ? tr("not enough memory")
                     : tr("a picture is at most %1 pixels wide and high").arg(MaxOutputSize);
        ShowMessage(tr("Cannot draw the picture at %1 × %2 pixels: %3. It stays at %4 × %5.")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(reason)
                        .arg(BitmapSize.width())
                        .arg(BitmapSize.height()));
        return;
    }
    PictureUnfit = false;
    BitmapSize = size;
    render::OutputHeight = terrain::Wrap16(size.height());
    render::OutputWidth = terrain::Wrap16(size.width());
    Bitmap = std::move(bitmap);
    Image->SetBitmap(Bitmap);
}

void TVarnello::QueueResize() {
    QMetaObject::invokeMethod(
        this, [this] { Passes.ServeQueuedResize(); }, Qt::QueuedConnection);
}

void TVarnello::RenderTo(render::Canvas& canvas, std::int16_t height, std::int16_t width,
                         const QString& status) {
    const BusyCursor busy;
    BeginPass(status);
    render::DrawScene(canvas, *this, height, width);
    EndPass();
}

void TVarnello::BeginPass(const QString& status) {
    DebugPnl->setText(status);
    ProcessEvents();
    PassScheduler::AbandonPassIfAsked();
    FacetTotal = render::FacetTotalFor(terrain::Plys);
    FacetsDone = 0;
    DrawProgress->setValue(0);
    DrawProgress->show();
}

void TVarnello::EndPass() {
    // A pass that raises leaves the gauge and the status text as they are, until a later pass
    // completes.
    DrawProgress->hide();
    DebugPnl->clear();
}

void TVarnello::StepProgress(std::uint16_t count) {
    FacetsDone += count;
    const std::int16_t percent =
        terrain::Wrap16(terrain::Wrap32(std::int64_t{FacetsDone} * 100) / FacetTotal);
    // Only a move of the gauge repaints and lets the user's commands in.
    if (std::int32_t{percent} - DrawProgress->value() < ProgressStep[DrawSpeed]) {
        return;
    }
    DrawProgress->setValue(percent);
    Image->update();
    ProcessEvents();
    PassScheduler::AbandonPassIfAsked();
}

void TVarnello::DrawLandscape() { Passes.Redraw(); }

void TVarnello::DrawScreenPass() {
    // The pass holds its own share of the bitmap: a resize during the pass replaces Bitmap, and
    // the painter must not lose its device before the pass is abandoned.
    const std::shared_ptr<QImage> bitmap = Bitmap;
    render::qt::ImageCanvas picture(*bitmap, BitmapPalette);
    render::UseScreenColors();
    const BusyCursor busy;
    // The clear reaches to the output size of the latest resize or pass, which is larger than
    // the bitmap after a print; the bitmap clips. The pass then sets up its gauge and lets events
    // in before it draws at the picture's size.
    DrawThrough(picture, [this](render::Canvas& canvas) {
        render::qt::DrawPicture(
            canvas, *this,
            {terrain::Wrap16(BitmapSize.width()), terrain::Wrap16(BitmapSize.height())},
            {render::OutputWidth, render::OutputHeight},
            [this] { BeginPass(QStringLiteral("Drawing")); });
    });
    EndPass();
    Image->update();
}

void TVarnello::DrawThrough(render::Canvas& canvas,
                            const std::function<void(render::Canvas&)>& draw) {
    const std::unique_ptr<render::Canvas> watched = MakeCanvas ? MakeCanvas(canvas) : nullptr;
    draw(watched ? *watched : canvas);
}

}  // namespace ui
