/*
 * Makes a folder of JPEGs that differ only in name and dates. TemplatePhoto encodes one picture
 * and has libexiv2 write the metadata; the constructor then finds the dates in those bytes,
 * overwrites them for each photo and stores the result with WriteSparse. This avoids encoding a
 * picture or running libexiv2 per file. The object becomes valid only after the last photo is
 * written, and the destructor removes the folder in either case.
 */
#include "BenchPhotos.h"

#include "BenchFolder.h"

#include <QFile>
#include <QImage>

#include <exiv2/exiv2.hpp>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves as the search mark too: the constructor looks for this text in the finished bytes, so
// each date put in its place must have the same 19 characters.
constexpr char kTemplateDate[] = "2023:05:01 12:00:00";

// One photo written by Qt and given a camera's EXIF by libexiv2, as bytes.
QByteArray TemplatePhoto(const QByteArray& folder)
{
    const QByteArray path = folder + "/template.jpg";
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    if (!picture.save(QString::fromUtf8(path), "JPG", 90))
        return {};
    // libexiv2 reports errors by throwing; they become an empty result, which the constructor
    // takes as failure.
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = std::string("Camera Maker");
        exif["Exif.Image.Model"] = std::string("Model 100");
        exif["Exif.Image.Orientation"] = uint16_t(1);
        exif["Exif.Image.DateTime"] = std::string(kTemplateDate);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.DateTimeOriginal"] = std::string(kTemplateDate);
        exif["Exif.Photo.DateTimeDigitized"] = std::string(kTemplateDate);
        exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
        // The tags claim 6000 x 4000 although the encoded picture is 640 x 480.
        exif["Exif.Photo.PixelXDimension"] = uint32_t(6000);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(4000);
        image->setExifData(exif);
        image->writeMetadata();
    } catch (...) {
        return {};
    }
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    // The template must go, or the folder would hold one photo more than count.
    file.remove();
    return bytes;
}

bool WriteSparse(const QByteArray& path, const QByteArray& bytes, qint64 size)
{
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure. ftruncate then extends the file to size without writing
    // data; the maximum keeps it from cutting off bytes when they are longer.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                         ::ftruncate(fd, std::max<qint64>(size, bytes.size())) == 0;
    return ::close(fd) == 0 && written;
}

} // namespace

BenchPhotos::BenchPhotos(const QByteArray& path, int count) : path_(path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        return;
    const QByteArray photo = TemplatePhoto(path);
    if (photo.isEmpty())
        return;
    // Where the dates are, to give each photo its own: every time the template holds.
    QList<qsizetype> dates;
    for (qsizetype at = photo.indexOf(kTemplateDate); at >= 0; at = photo.indexOf(kTemplateDate, at + 1))
        dates.append(at);
    if (dates.isEmpty())
        return;
    // One buffer serves all photos: the dates are replaced by others of equal length, so the
    // offsets found above stay right.
    QByteArray bytes = photo;
    // With count 10000, photo 1 gets second 7919 and photo 2 gets 15838 % 10000 = 5838. 7919 is
    // prime and does not divide 10000, so no second comes twice. The 64-bit product matters from i
    // = 271182 on, where an int would overflow.
    for (int i = 0; i < count; ++i) {
        // A second apart, in an order that is not the names' own.
        const int second = int((qint64(i) * 7919) % qMax(count, 1));
        // Second 7919 becomes "2023:05:01 02:11:59". The day stays within May for up to 2678400
        // photos.
        const QByteArray date = QByteArray("2023:05:") +
                                QByteArray::number(1 + second / 86400).rightJustified(2, '0') + ' ' +
                                QByteArray::number(second / 3600 % 24).rightJustified(2, '0') + ':' +
                                QByteArray::number(second / 60 % 60).rightJustified(2, '0') + ':' +
                                QByteArray::number(second % 60).rightJustified(2, '0');
        for (const qsizetype at : std::as_const(dates))
            bytes.replace(at, date.size(), date);
        if (!WriteSparse(path + '/' + NameOf(i), bytes, kPhotoBytes))
            return;
    }
    valid_ = true;
}

BenchPhotos::~BenchPhotos()
{
    BenchFolder::RemoveTree(path_);
}

QByteArray BenchPhotos::NameOf(int index)
{
    // Two cameras, as in a holiday's folder.
    return (index % 2 ? QByteArray("IMG_") : QByteArray("DSC")) +
           QByteArray::number(index).rightJustified(5, '0') + ".JPG";
}
