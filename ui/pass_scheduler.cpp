#include "ui/pass_scheduler.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <exception>
#include <utility>

#include "render/polygon.h"

namespace ui {

PassPhase PassScheduler::Phase() const {
    if (render::Drawing) {
        return render::AbortRequested ? PassPhase::AbortPending : PassPhase::Drawing;
    }
    return printing_ ? PassPhase::Printing : PassPhase::Idle;
}

void PassScheduler::Redraw() {
    switch (Phase()) {
    case PassPhase::Drawing:
    case PassPhase::AbortPending:
        render::AbortRequested = true;
        return;
    case PassPhase::Printing:
        held_ = std::max(held_, HeldBack::Redraw);
        return;
    case PassPhase::Idle:
        break;
    }
    RunScreenPasses();
    for (const PictureCommand command : std::exchange(waiting_, {})) {
        work_.RunPictureCommand(command);
    }
}

void PassScheduler::RunScreenPasses() {
    const QScopedValueRollback<bool> drawing(render::Drawing, true);
    for (bool restart = true; restart;) {
        restart = false;
        render::AbortRequested = false;
        try {
            work_.DrawScreenPass();
        } catch (const render::EAbortedDrawing&) {
            restart = true;
        }
    }
}

bool PassScheduler::Defer(PictureCommand command) {
    if (!render::Drawing) return false;
    // A command asked for several times during one pass runs once.
    if (std::find(waiting_.begin(), waiting_.end(), command) == waiting_.end()) {
        waiting_.push_back(command);
    }
    return true;
}

void PassScheduler::AbandonPassIfAsked() {
    if (render::AbortRequested) throw render::EAbortedDrawing{};
}

void PassScheduler::PictureResized() {
    if (render::Drawing || printing_) {
        // A pass has let events in: the bitmap and the output size follow the picture at once,
        // and the pass stops right after this point instead of drawing on at the old size until
        // a queued call comes round. A page holds the resize back.
        Resize();
    } else if (!resizeQueued_) {
        // A resize lets events in and may run a whole pass, so it runs from the event loop once
        // the picture has its new size, never in the middle of showing or laying out the window.
        resizeQueued_ = true;
        work_.QueueResize();
    }
}

void PassScheduler::ServeQueuedResize() {
    // A pass may have served the resize meanwhile.
    if (std::exchange(resizeQueued_, false)) Resize();
}

void PassScheduler::Resize() {
    // The page keeps its output size until it is done; the picture catches up afterwards.
    if (printing_) {
        held_ = HeldBack::Resize;
        return;
    }
    work_.FitPicture();
    resizeQueued_ = false;
    // During a pass this runs inside the pass's own event processing, in the middle of laying
    // out the window; that processing goes on with whatever is pending once this returns.
    if (!render::Drawing) work_.ProcessEvents();
    if (!landscape_) {
        work_.MakeFirstLandscape();
        landscape_ = true;
    }
    Redraw();
}

void PassScheduler::Print(const std::function<void()>& print) {
    std::exception_ptr failure;
    try {
        print();
    } catch (...) {
        failure = std::current_exception();
    }
    // What the page held back runs now, also after a failed print.
    switch (std::exchange(held_, HeldBack::Nothing)) {
    case HeldBack::Resize:
        Resize();
        break;
    case HeldBack::Redraw:
        Redraw();
        break;
    case HeldBack::Nothing:
        break;
    }
    if (failure) std::rethrow_exception(failure);
}

void PassScheduler::DrawPage(const std::function<void()>& draw) {
    const QScopedValueRollback<bool> printing(printing_, true);
    // No screen pass runs now, so a pending restart can only be left over from a pass that
    // failed; it must not abandon the page.
    render::AbortRequested = false;
    draw();
}

}  // namespace ui
