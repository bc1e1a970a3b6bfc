#pragma once

#include "BenchRun.h"

#include <QByteArray>

class BenchFolder;
class Measurements;

// The window's libraries would weigh on the benchmark's own peak memory: what is measured through
// the windows is measured by a second run of this program, in a process of its own, whose home
// folder's desktop holds a link to the folder. That run reports its figures by name, as one JSON
// object on its standard output.
namespace WindowChild {

// Whether this run of the program is the window's run, and that run itself: its exit code.
bool IsWindowRun(int argc, char** argv);
int RunWindow(int argc, char** argv);

// Starts the window's run on `folder` and adds what it measured (with the figures' targets).
void MeasureInChild(const BenchFolder& folder, const BenchRun::Options& options, Measurements& measurements);

} // namespace WindowChild
