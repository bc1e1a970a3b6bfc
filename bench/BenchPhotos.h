#pragma once

#include <QByteArray>

// A folder of photos as a camera leaves them, for timing the order by date taken: `count` JPEGs
// named as a camera names them, each with a camera's EXIF (maker, model, exposure, the times of
// taking and digitizing) and the size of a camera's picture. The picture data past the metadata
// is a hole in the file, as nothing reads it. The dates of taking are not in the names' order.
// Removed with everything in it when the object goes.
class BenchPhotos
{
public:
    static constexpr qint64 kPhotoBytes = 6 * 1024 * 1024;

    BenchPhotos(const QByteArray& path, int count);
    ~BenchPhotos();
    BenchPhotos(const BenchPhotos&) = delete;
    BenchPhotos& operator=(const BenchPhotos&) = delete;

    bool isValid() const { return valid_; }
    const QByteArray& path() const { return path_; }
    // The name of the i-th photo, from 0.
    static QByteArray NameOf(int index);

private:
    QByteArray path_;
    bool valid_ = false;
};
