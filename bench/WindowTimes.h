#pragma once

#include "BenchRun.h"

#include <QByteArray>

// How long the main window's steps take until what they show is up to date (offscreen, nothing
// painted).
namespace WindowTimes {

// A change of the main window's mask field until the names are in the list's model: each keystroke
// reads the folder again. "*.txt" finds `txtFiles` of the files.
double MaskKeystrokeMs(const QByteArray& path, const BenchRun::Options& options, int txtFiles);

// Expanding a folder's node in the folder tree, in a fresh tree each round: the node is a link
// to the folder on the desktop of this process's home folder.
double TreeExpandMs(const BenchRun::Options& options);

// A keystroke in the prefix field with the preview window open, until its rows and first line are
// up to date: each keystroke plans the batch anew and runs it dry against the folder's entries,
// kept from the keystroke before while the folder is unchanged.
double PreviewKeystrokeMs(const QByteArray& path, const BenchRun::Options& options);

} // namespace WindowTimes
