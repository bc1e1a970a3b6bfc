#pragma once

#include "BenchRun.h"

#include <QByteArray>
#include <QByteArrayList>

class BenchFolder;
class Measurements;

// The reading of a folder: through the file list (read, match, sort) in each of its orders,
// beside what the system itself takes to list the same folder.
namespace ReadingBench {

// What the list's order costs before its first reading: the collator and the table of ASCII
// weights, made when the program starts; then the first name beyond ASCII. Measured first, while
// the process has not loaded ICU's data.
void MeasureOrderStart(Measurements& measurements);

// Reads `folder` every way; gives the names in the list's order, the order of a batch.
QByteArrayList MeasureReading(const BenchFolder& folder, const BenchRun::Options& options,
                              Measurements& measurements);

// The order by date taken of a folder of photos, beside the time the exiv2 tool takes to print
// the date of each.
void MeasureTaken(const QByteArray& root, const BenchRun::Options& options, Measurements& measurements);

} // namespace ReadingBench
