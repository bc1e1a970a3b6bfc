#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

// When a photo or video was taken, as its metadata says: EXIF's DateTimeOriginal, or what else a
// camera or phone writes for it (the digitized time, XMP's creation dates), in whatever format
// libexiv2 reads (JPEG, HEIC and AVIF, TIFF and the common raw formats, PNG, WebP, ...). The time
// is the camera's clock, taken as local time, in seconds since the epoch. Empty when the file has
// no such date or cannot be read as a picture.
std::optional<qint64> DateTaken(const QByteArray& path);

// The dates of `count` files of `folder`, the i-th named by `nameAt(i)`, in that order. Many files
// are read on two threads of their own; `nameAt` is called on those threads, so it must only read.
std::vector<std::optional<qint64>> DatesTaken(const QByteArray& folder, qsizetype count,
                                              const std::function<const QByteArray&(qsizetype)>& nameAt);
