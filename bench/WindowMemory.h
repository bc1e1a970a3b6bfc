#pragma once

#include "BenchRun.h"

#include <QByteArray>
#include <QJsonObject>

// The memory of the main window's steps on the folder, in a window's process of its own, one step
// after another, each measured alone: the list's reading of the folder, the preview opened and a
// keystroke in the prefix field, the batch (the preview closed; until the list shows the new names)
// and its undo (until the list shows the old names again). For each step its peak and what it adds
// per file, at its peak and once it has ended.
namespace WindowMemory {

// The steps, in the order they are measured.
const QStringList& Steps();

// The figures, named "peak_rss_mb <step>", "peak_bytes_per_file <step>" and
// "held_bytes_per_file <step>", and "rss_mb window" (the window before the first step).
QJsonObject MeasureSteps(const QByteArray& path, const BenchRun::Options& options);

} // namespace WindowMemory
