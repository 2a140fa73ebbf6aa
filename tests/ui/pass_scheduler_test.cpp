// The scheduler without a window: a fake plays the window's part, logs each step it is asked
// for, and at the event point of each pass or page in turn runs what a user would do there, as
// the window's commands do when they run nested inside a pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "render/polygon.h"
#include "tests/support/render_state_guard.h"
#include "ui/pass_scheduler.h"

namespace {

using ui::PassPhase;
using ui::PictureCommand;

const char* PhaseName(PassPhase phase) {
    switch (phase) {
    case PassPhase::Idle:
        return "idle";
    case PassPhase::Drawing:
        return "drawing";
    case PassPhase::AbortPending:
        return "abort pending";
    case PassPhase::Printing:
        return "printing";
    }
    return "?";
}

class FakeWindow final : public ui::ScheduledWork {
public:
    using Action = std::function<void(FakeWindow&)>;

    explicit FakeWindow(std::vector<Action> eventPoints) : eventPoints_(std::move(eventPoints)) {}

    // A command that takes the picture, as the window's handlers begin: it waits while a pass
    // runs.
    void Ask(PictureCommand command) {
        if (!passes.Defer(command)) RunPictureCommand(command);
    }

    bool EveryEventPointCame() const { return next_ == eventPoints_.size(); }

    ui::PassScheduler passes{*this};
    std::vector<std::string> log;

private:
    // A pass or a page: its event point, then the check that follows every event point.
    void Step(const char* what) {
        log.emplace_back(what);
        if (next_ < eventPoints_.size()) eventPoints_[next_++](*this);
        ui::PassScheduler::AbandonPassIfAsked();
    }

    void DrawScreenPass() override { Step("pass"); }
    void FitPicture() override { log.emplace_back("fit"); }
    void ProcessEvents() override { log.emplace_back("events"); }
    void QueueResize() override { log.emplace_back("queue resize"); }
    void MakeFirstLandscape() override { log.emplace_back("first landscape"); }
    void RunPictureCommand(PictureCommand command) override {
        // Saving and copying only take the picture; a print draws its page.
        if (command != PictureCommand::Print) {
            log.emplace_back(command == PictureCommand::SaveAs ? "save as" : "copy");
            return;
        }
        passes.Print([this] { passes.DrawPage([this] { Step("page"); }); });
    }

    std::vector<Action> eventPoints_;
    std::size_t next_ = 0;
};

using Action = FakeWindow::Action;

// What the event loop hands the scheduler, from the window's commands and events.
const Action redraw = [](FakeWindow& w) { w.passes.Redraw(); };
const Action resize = [](FakeWindow& w) { w.passes.PictureResized(); };
const Action serveResize = [](FakeWindow& w) { w.passes.ServeQueuedResize(); };
const Action print = [](FakeWindow& w) { w.Ask(PictureCommand::Print); };
const Action saveAs = [](FakeWindow& w) { w.Ask(PictureCommand::SaveAs); };
const Action copy = [](FakeWindow& w) { w.Ask(PictureCommand::Copy); };
const Action generate = [](FakeWindow& w) { w.passes.LandscapeMade(); };
// Writes the phase the scheduler is in now into the log.
const Action phase = [](FakeWindow& w) { w.log.emplace_back(PhaseName(w.passes.Phase())); };

// Several actions at one point, in this order.
Action All(std::vector<Action> actions) {
    return [actions = std::move(actions)](FakeWindow& w) {
        for (const Action& a : actions) a(w);
    };
}

// Whether the first resize has made a landscape before the case begins.
enum class Landscape : std::uint8_t { None, Made };

TEST(PassScheduler, EachTransition) {
    struct Case {
        const char* name;
        Landscape landscape;
        Action command;                   // run as the event loop would, outside any pass
        std::vector<Action> eventPoints;  // at each pass's or page's event point in turn
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a redraw while idle draws at once",
         Landscape::Made,
         All({phase, redraw, phase}),
         {phase},
         {"idle", "pass", "drawing", "idle"}},
        {"a redraw during a pass asks it to start again, which it does after the event point",
         Landscape::Made,
         redraw,
         {All({redraw, phase}), phase},
         {"pass", "abort pending", "pass", "drawing"}},
        {"any number of requests during one pass give one restart",
         Landscape::Made,
         redraw,
         {All({redraw, redraw, redraw})},
         {"pass", "pass"}},
        {"a request during the restart restarts it again",
         Landscape::Made,
         redraw,
         {redraw, redraw},
         {"pass", "pass", "pass"}},
        {"the first resize is queued, then makes the first landscape and draws it",
         Landscape::None,
         All({resize, serveResize}),
         {},
         {"queue resize", "fit", "events", "first landscape", "pass"}},
        {"a burst of resizes is served once",
         Landscape::None,
         All({resize, resize, resize, serveResize, serveResize}),
         {},
         {"queue resize", "fit", "events", "first landscape", "pass"}},
        {"a later resize redraws the landscape it finds",
         Landscape::None,
         All({resize, serveResize, resize, serveResize}),
         {},
         {"queue resize", "fit", "events", "first landscape", "pass", "queue resize", "fit",
          "events", "pass"}},
        {"a landscape generated before the first resize is the one drawn",
         Landscape::None,
         All({generate, resize, serveResize}),
         {},
         {"queue resize", "fit", "events", "pass"}},
        {"a resize during a pass leaves nothing for the call queued before it",
         Landscape::Made,
         All({resize, redraw}),
         {resize, serveResize},
         {"queue resize", "pass", "fit", "pass"}},
        {"a resize during a pass fits the picture at once, lets no events in, and restarts",
         Landscape::Made,
         redraw,
         {All({resize, phase})},
         {"pass", "fit", "abort pending", "pass"}},
        {"a resize queued before a pass is served at its event point",
         Landscape::Made,
         All({resize, redraw}),
         {serveResize},
         {"queue resize", "pass", "fit", "pass"}},
        {"the commands that take the picture run at once while idle",
         Landscape::Made,
         All({saveAs, copy}),
         {},
         {"save as", "copy"}},
        {"during a pass they wait for it, each once, in the order first asked",
         Landscape::Made,
         redraw,
         {All({copy, saveAs, copy, saveAs})},
         {"pass", "copy", "save as"}},
        {"they wait for the restart too",
         Landscape::Made,
         redraw,
         {All({saveAs, redraw}), copy},
         {"pass", "pass", "save as", "copy"}},
        {"a print while idle draws its page at once",
         Landscape::Made,
         print,
         {phase},
         {"page", "printing"}},
        {"a print during a pass waits for the pass",
         Landscape::Made,
         redraw,
         {print, phase},
         {"pass", "page", "printing"}},
        {"a redraw during a page waits for the page",
         Landscape::Made,
         print,
         {All({redraw, phase}), phase},
         {"page", "printing", "pass", "drawing"}},
        {"a resize during a page waits for it, and its redraw serves a redraw asked for too",
         Landscape::Made,
         print,
         {All({redraw, resize, redraw})},
         {"page", "fit", "events", "pass"}},
        {"a resize queued before a print and served during its page waits for the page",
         Landscape::Made,
         All({resize, print}),
         {serveResize},
         {"queue resize", "page", "fit", "events", "pass"}},
        {"a print asked for during a pass, then a resize during that print",
         Landscape::Made,
         redraw,
         {print, resize},
         {"pass", "page", "fit", "events", "pass"}},
        {"the commands that take the picture run during a page",
         Landscape::Made,
         print,
         {All({saveAs, copy})},
         {"page", "save as", "copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::RenderStateGuard guard;
        FakeWindow window(c.eventPoints);
        if (c.landscape == Landscape::Made) window.passes.LandscapeMade();
        c.command(window);
        EXPECT_EQ(window.log, c.log);
        EXPECT_TRUE(window.EveryEventPointCame());
        EXPECT_EQ(window.passes.Phase(), PassPhase::Idle);
        EXPECT_FALSE(render::Drawing);
        EXPECT_FALSE(render::AbortRequested);
    }
}

// Screen passes and pages that fail otherwise than by abandoning themselves.
TEST(PassScheduler, AFailureGoesOnAndLeavesNoPassRunning) {
    const Action fail = [](FakeWindow&) { throw std::runtime_error("the canvas failed"); };
    struct Case {
        const char* name;
        Action command;
        std::vector<Action> eventPoints;
        std::vector<std::string> log;
        bool abortLeft;  // a restart asked for before the failure stays asked for
    };
    const Case cases[] = {
        {"a screen pass", redraw, {fail}, {"pass"}, false},
        {"a screen pass with a restart pending", redraw, {All({redraw, fail})}, {"pass"}, true},
        // What the page held back runs before the failure goes on.
        {"a page", print, {All({redraw, fail})}, {"page", "pass"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::RenderStateGuard guard;
        FakeWindow window(c.eventPoints);
        window.passes.LandscapeMade();
        EXPECT_THROW(c.command(window), std::runtime_error);
        EXPECT_EQ(window.log, c.log);
        EXPECT_EQ(window.passes.Phase(), PassPhase::Idle);
        EXPECT_FALSE(render::Drawing);
        EXPECT_EQ(render::AbortRequested, c.abortLeft);
        // The next page and pass run whole, whatever restart the failure left asked for.
        window.log.clear();
        print(window);
        redraw(window);
        EXPECT_EQ(window.log, (std::vector<std::string>{"page", "pass"}));
        EXPECT_FALSE(render::AbortRequested);
    }
}

}  // namespace
