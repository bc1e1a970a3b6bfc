#pragma once

#include "WatchedRenameCalls.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

// The system's own calls, with a test's hand on the moves: each move (a renameat2, a link or a
// renameat, whichever way the folder takes) waits while the gate is shut, is counted, and is then
// told to `afterMove` with the number of moves finished so far. The moves run on whatever thread
// calls them; the test steers them from its own.
class SteppedRenameCalls : public WatchedRenameCalls
{
public:
    // Open at first: nothing waits.
    SteppedRenameCalls() = default;

    // Called on the moving thread after each move, with how many have finished so far.
    std::function<void(int finished)> afterMove;
    // Asks `stop` to stop once `moves` moves have finished (at once for none), as a click on
    // "Остановить" would come in between two moves.
    void stopAfter(int moves, std::stop_source& stop);

    // From now on each move waits until it is let through.
    void shut();
    // Lets `count` more moves through the shut gate.
    void letThrough(int count);
    // No move waits any more.
    void open();
    // How many moves have come to the gate (waiting or through), and how many have finished.
    int started() const;
    int finished() const;
    // Waits at most `ms` until `count` moves have come to the gate; true when they have.
    bool waitForStarted(int count, int ms) const;

protected:
    int move(Move kind, const std::function<int()>& make) const override;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int started_ = 0;
    mutable int finished_ = 0;
    mutable int passes_ = -1; // moves still let through; -1 when the gate is open
};
