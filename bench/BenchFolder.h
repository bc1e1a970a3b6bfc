#pragma once

#include "BenchNames.h"

#include <QByteArray>
#include <QByteArrayList>

// A folder full of files for the benchmark: `count` listed files named from one of the name sets,
// plus a few hidden files and one subfolder that a list never shows. The names are the same every
// time for the same count and set, so that fresh folders are alike; they are made one by one and
// not kept, so that they do not weigh on the memory measured. Removed with everything in it when
// the object goes.
class BenchFolder
{
public:
    BenchFolder(const QByteArray& path, int count, BenchNames::Set names);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool isValid() const { return valid_; }
    const QByteArray& path() const { return path_; }
    // How many of the listed files the mask "*.txt" finds.
    int txtCount() const { return txtCount_; }

    static const QByteArrayList& HiddenNames();
    static const QByteArray& SubfolderName();

    // Removes a folder and everything below it; true when it is gone.
    static bool RemoveTree(const QByteArray& path);

private:
    QByteArray path_;
    bool valid_ = false;
    int txtCount_ = 0;
};
