#pragma once

#include <QtGlobal>

// The running numbers of a batch: the first file's number and how much each next file's grows.
struct Numbering
{
    static constexpr qint64 kLeastFirst = 0;
    static constexpr qint64 kMostFirst = 1000000000;
    static constexpr qint64 kLeastStep = 1;
    static constexpr qint64 kMostStep = 1000000;

    qint64 first = 1;
    qint64 step = 1;

    // The number of the file at `index` (from 0) of its list.
    qint64 at(qsizetype index) const { return first + qint64(index) * step; }
    bool operator==(const Numbering&) const = default;
};
