#pragma once

#include "BenchRun.h"

#include <QByteArray>

// The longest time the GUI thread is held during each of the main window's long steps on the
// folder (the window froze for that long), whether a step does its work on that thread or
// elsewhere.
namespace WindowStalls {

struct GuiStalls
{
    double batch = 0;
    double reading = 0;
    double treeExpansion = 0;
    double previewKeystroke = 0;
    double pastedMask = 0;
};

// Each step is started from the event loop and waited for by what the window shows when it is
// done. The batch comes last: it renames the folder's files.
GuiStalls MeasureGuiStalls(const QByteArray& path, const BenchRun::Options& options);

// The meter itself: a step known to hold the thread for a while must show at least that long.
void CheckGuiStallMeter();

} // namespace WindowStalls
