/*
 * Makes threads that call the hook wait while their folder is in a held set, until release()
 * empties the set and wakes them all. One mutex guards the set and the waiting count, and
 * destruction releases too, so no reading stays blocked.
 */
#include "HeldReadings.h"

#include <QSet>

#include <condition_variable>
#include <mutex>

struct HeldReadings::State
{
    mutable std::mutex mutex;
    std::condition_variable released;
    QSet<QByteArray> held;
    int waiting = 0;
};

HeldReadings::HeldReadings() : state_(std::make_shared<State>()) {}

HeldReadings::~HeldReadings()
{
    release();
}

void HeldReadings::hold(const QByteArray& folder)
{
    std::lock_guard lock(state_->mutex);
    state_->held.insert(folder);
}

void HeldReadings::release()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->held.clear();
    }
    state_->released.notify_all();
}

int HeldReadings::waiting() const
{
    std::lock_guard lock(state_->mutex);
    return state_->waiting;
}

std::function<void(const QByteArray&)> HeldReadings::hook() const
{
    // The state goes with the hook: a reading may end after the test that held it.
    return [state = state_](const QByteArray& folder) {
        std::unique_lock lock(state->mutex);
        ++state->waiting;
        // Waiting gives up the mutex, so release() and waiting() can run meanwhile; a folder not
        // held passes straight through.
        state->released.wait(lock, [&] { return !state->held.contains(folder); });
        --state->waiting;
    };
}
