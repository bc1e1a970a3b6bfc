#pragma once

#include "BenchRun.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

class Measurements;

// Renaming a folder of files: each of the three ways of renaming without replacing on its own, and
// the batch and its undo beside a bare loop of the system calls of the first way that works there.
namespace RenamingBench {

// `order` is the names of the folder in the list's order, the batch's; `refused` gets the ways
// the file system does not take.
void MeasureRenaming(const QByteArray& root, const QByteArrayList& order, const BenchRun::Options& options,
                     Measurements& measurements, QStringList& refused);

} // namespace RenamingBench
