#pragma once
// When the window's drawing passes run, and what waits for them. There is one thread, but the
// user's commands run nested inside a pass, at the event points where the pass lets the event
// loop dispatch what is pending (its start and each move of the gauge), so a command may ask for
// what is already under way. The scheduler decides, in these phases:
//
//                 Redraw                        Redraw, resize (at an event point)
//       +--------------------------> Drawing ---------------------------> AbortPending
//       |                             |   ^                                   |
//       |    pass done: the waiting   |   +------------ restart --------------+
//       |    commands (Save As,       |      the pass abandons itself right after the event
//       |    Print, Copy) run         |      point and starts again with the settings then
//       |                             v      in force
//  --> Idle <-------------------------+
//       |  ^
//  Print|  | page done: a held resize (which redraws), else a held redraw
//       v  |
//     Printing      Redraw and resize are held back, and the user's input waits
//
// A resize of the picture while Idle is queued, and the event loop serves a burst of them once;
// during a pass it is served at once and restarts the pass; during a page it is held. The first
// resize served makes the first landscape, unless one was generated before.
//
// The scheduler is the one part of the window that sets render::Drawing and AbortRequested,
// which the polygon primitive reads.

#include <cstdint>
#include <functional>
#include <vector>

namespace ui {

// The commands that take the finished picture, so they wait for a screen pass to end.
enum class PictureCommand : std::uint8_t { SaveAs, Print, Copy };

enum class PassPhase : std::uint8_t { Idle, Drawing, AbortPending, Printing };

// What the scheduler has the window do.
class ScheduledWork {
public:
    // One screen pass at the picture's size. It raises EAbortedDrawing to abandon itself.
    virtual void DrawScreenPass() = 0;
    // Brings the bitmap and the output size to the picture's size.
    virtual void FitPicture() = 0;
    // Lets the event loop dispatch what is pending.
    virtual void ProcessEvents() = 0;
    // Has the event loop call ServeQueuedResize once it gets control.
    virtual void QueueResize() = 0;
    // Opens the file named on the command line, or else generates a random landscape.
    virtual void MakeFirstLandscape() = 0;
    virtual void RunPictureCommand(PictureCommand command) = 0;

protected:
    ~ScheduledWork() = default;
};

class PassScheduler {
public:
    explicit PassScheduler(ScheduledWork& work) : work_(work) {}
    PassScheduler(const PassScheduler&) = delete;
    PassScheduler& operator=(const PassScheduler&) = delete;

    PassPhase Phase() const;

    // A new screen picture: drawn at once while Idle, then the commands that waited for it.
    void Redraw();
    // Whether command must wait for the screen pass under way; it is kept to run once.
    bool Defer(PictureCommand command);
    // Called right after each event point of a pass: a command that asked for a redraw there
    // may have changed the grid, so the pass stops before it reads a vertex through an address
    // made for the old one.
    static void AbandonPassIfAsked();

    // The picture has a new size (its resize event).
    void PictureResized();
    void ServeQueuedResize();

    // A print command, whose page is drawn inside it through DrawPage. What the page held back
    // runs when print has returned or raised; its exception then goes on.
    void Print(const std::function<void()>& print);
    void DrawPage(const std::function<void()>& draw);

    // A landscape exists, so the first resize makes none.
    void LandscapeMade() { landscape_ = true; }

private:
    // What a page held back. A resize redraws as well, so it covers a redraw.
    enum class HeldBack : std::uint8_t { Nothing, Redraw, Resize };

    // Runs a screen pass and every restart it is asked for until one completes.
    void RunScreenPasses();
    // The resize itself: the picture fitted, events let in, the first landscape, a redraw.
    void Resize();

    ScheduledWork& work_;
    bool printing_ = false;
    HeldBack held_ = HeldBack::Nothing;
    bool resizeQueued_ = false;            // a call of ServeQueuedResize is on its way
    bool landscape_ = false;               // made by the first resize or generated
    std::vector<PictureCommand> waiting_;  // for the screen pass to end, in the order asked
};

}  // namespace ui
