#pragma once

#include <chrono>
#include <functional>

// How long the GUI thread goes without coming back to its event loop while a step of the windows
// runs: for that long nothing repaints and the window manager's ping goes unanswered. A timer that
// asks to fire every millisecond is served each time the loop gets control, so the longest gap
// between its firings is the longest stretch away, to within a millisecond; it also wakes the loop
// to look for the step's visible outcome.
//
// The event dispatcher's awake() and aboutToBlock() cannot tell it here: the GLib dispatcher (Qt's
// default on Linux, and the one offscreen) emits both around g_main_context_iteration(), which runs
// the handlers together with the wait; the Unix one runs timers' handlers after the wait and before
// the next awake(). Either way the work falls between the two with the idle time.
class GuiStall
{
public:
    struct Result
    {
        double longestMs = 0; // the longest time away from the loop
        bool ended = false;   // the outcome came before the time ran out
    };

    // Starts `step` from within the event loop, as a user's input comes, and runs the loop until
    // `ended()` holds and for a short while after (what follows the outcome, such as a window
    // closing, counts too), or until `timeout`. `ended` is asked every millisecond: it must be
    // cheap, and must not hold before the step.
    static Result Measure(const std::function<void()>& step, const std::function<bool()>& ended,
                          std::chrono::milliseconds timeout);
};
