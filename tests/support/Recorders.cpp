/*
 * Creates three recorders, keeps plain pointers to them for the test, and then moves their
 * ownership to Platform.
 */
#include "Recorders.h"

#include "Platform.h"

#include <memory>

Recorders::Recorders()
{
    auto s = std::make_unique<RecordingShell>();
    auto h = std::make_unique<RecordingHelpViewer>();
    auto m = std::make_unique<RecordingMessageBoxes>();
    // Taken before the moves below, which leave the unique_ptrs null.
    shell = s.get();
    help = h.get();
    messages = m.get();
    Platform::setShell(std::move(s));
    Platform::setHelpViewer(std::move(h));
    Platform::setMessageBoxes(std::move(m));
}
