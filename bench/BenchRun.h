#pragma once

#include "BenchNames.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class FileList;

// What every part of the benchmark shares: the options of the run, the problems that make a
// figure meaningless (the run still prints what it has, then fails), and the ways of timing.
namespace BenchRun {

// The digits of the batches the benchmark runs, after a prefix.
constexpr int kRenameDigits = 6;

struct Options
{
    int files = 100000;
    int rounds = 5;
    bool json = false;
    QString folder; // where the measured folders are made; the current folder when empty
    BenchNames::Set names = BenchNames::Set::Ascii;
    bool order = false; // the list's other orders too
    int photos = 10000; // for the order by date taken
};

void Problem(const QString& text);
const QStringList& Problems();

double ElapsedMs(const QElapsedTimer& timer);

// Runs `round` `rounds` times and gives the median of the times it reports.
double MedianOf(int rounds, const std::function<double()>& round);

// A command run to its end, its output thrown away; how long it took.
double CommandMs(const QByteArrayList& arguments);

// A reading that does not end within the list's short wait ends in the event loop; a figure is
// the whole reading's, however it ends.
void WaitForReading(const FileList& list);

} // namespace BenchRun
