#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

// Readings held on their own threads, as a folder on a mount whose server is gone holds them: the
// hook of a file list or a folder tree, given a held folder, waits until that folder is let go.
// Every folder is let go when the object goes, also when the test failed, so that no reading's
// thread outlives the test.
class HeldReadings
{
public:
    HeldReadings();
    ~HeldReadings();
    HeldReadings(const HeldReadings&) = delete;
    HeldReadings& operator=(const HeldReadings&) = delete;

    void hold(const QByteArray& folder);
    void release();
    // How many readings wait now.
    int waiting() const;
    // For setReadingHook: called on a reading's thread with the folder it reads.
    std::function<void(const QByteArray& folder)> hook() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
