// The drawing pass. Every command asks for a new picture through DrawLandscape. While a screen
// pass runs, the event loop gets control only at the pass's processing points (the start of the
// pass, after the clear, and each move of the gauge), so command handlers run nested inside the
// pass; a handler that asks for a redraw there only sets AbortRequested, and the pass abandons
// itself right after that point by raising EAbortedDrawing, which DrawLandscape catches to start
// again with the settings then in force. The newest request always wins.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <utility>

#include "render/colors.h"
#include "render/pass.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/qt/image_canvas.h"
#include "terrain/grid.h"
#include "terrain/wrap16.h"
#include "ui/main_window.h"
#include "ui/picture_view.h"
#include "ui/window_settings.h"

namespace ui {
namespace {

// The busy cursor while a pass runs, taken down however the pass ends.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Drawing is set while a screen pass and its restarts run, and cleared however they end.
class DrawingFlag {
public:
    DrawingFlag() { render::Drawing = true; }
    DrawingFlag(const DrawingFlag&) = delete;
    DrawingFlag& operator=(const DrawingFlag&) = delete;
    ~DrawingFlag() { render::Drawing = false; }
};

}  // namespace

void TVarnello::ProcessEvents() {
    QCoreApplication::processEvents(Printing ? QEventLoop::ExcludeUserInputEvents
                                             : QEventLoop::AllEvents);
}

void TVarnello::AbandonPassIfAsked() {
    if (render::AbortRequested) throw render::EAbortedDrawing{};
}

void TVarnello::FormResize() {
    // The page keeps its output size until it is done; the picture catches up afterwards.
    if (Printing) {
        ResizeAfterPrint = true;
        return;
    }
    DebugPnl->resize(StatusPnl->width() - DebugPnl->x() - 8, DebugPnl->height());
    render::OutputHeight = terrain::Wrap16(Image->height());
    render::OutputWidth = terrain::Wrap16(Image->width());
    // A bitmap is never empty, so a painter can begin on it even when the window leaves the
    // picture no room.
    auto bitmap = std::make_shared<QImage>(std::max(1, Image->width()),
                                           std::max(1, Image->height()), QImage::Format_RGB32);
    bitmap->fill(QGuiApplication::palette().color(QPalette::Button));
    Bitmap = std::move(bitmap);
    Image->SetBitmap(Bitmap);
    ResizeQueued = false;
    // During a pass this runs inside the pass's own event processing, in the middle of laying
    // out the window; that processing goes on with whatever is pending once this returns.
    if (!render::Drawing) ProcessEvents();
    if (!Generated) {
        MakeFirstLandscape();
        Generated = true;
    }
    DrawLandscape();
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
    AbandonPassIfAsked();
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
    AbandonPassIfAsked();
}

void TVarnello::DrawLandscape() {
    if (render::Drawing) {
        render::AbortRequested = true;
        return;
    }
    if (Printing) {
        RedrawAfterPrint = true;
        return;
    }
    RunScreenPasses();
    RunDeferredCommands();
}

void TVarnello::RunScreenPasses() {
    const DrawingFlag drawing;
    for (bool restart = true; restart;) {
        restart = false;
        render::AbortRequested = false;
        try {
            // The pass holds its own share of the bitmap: a resize during the pass replaces
            // Bitmap, and the painter must not lose its device before the pass is abandoned.
            const std::shared_ptr<QImage> bitmap = Bitmap;
            render::qt::ImageCanvas picture(*bitmap, BitmapPalette);
            render::UseScreenColors();
            const BusyCursor busy;
            // The clear reaches to the output size of the latest resize or pass, which is larger
            // than the bitmap after a print; the bitmap clips. The pass then sets up its gauge
            // and lets events in before it draws at the picture's size.
            DrawThrough(picture, [this](render::Canvas& canvas) {
                render::qt::DrawPicture(
                    canvas, *this,
                    {terrain::Wrap16(Image->width()), terrain::Wrap16(Image->height())},
                    {render::OutputWidth, render::OutputHeight},
                    [this] { BeginPass(QStringLiteral("Drawing")); });
            });
            EndPass();
        } catch (const render::EAbortedDrawing&) {
            restart = true;
        }
    }
    Image->update();
}

void TVarnello::DrawThrough(render::Canvas& canvas,
                            const std::function<void(render::Canvas&)>& draw) {
    const std::unique_ptr<render::Canvas> watched = MakeCanvas ? MakeCanvas(canvas) : nullptr;
    draw(watched ? *watched : canvas);
}

bool TVarnello::Defer(Command command) {
    if (!render::Drawing) return false;
    // A command asked for several times during one pass runs once.
    if (std::find(Deferred.begin(), Deferred.end(), command) == Deferred.end()) {
        Deferred.push_back(command);
    }
    return true;
}

void TVarnello::RunDeferredCommands() {
    for (const Command command : std::exchange(Deferred, {})) (this->*command)();
}

}  // namespace ui
