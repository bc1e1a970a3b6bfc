/*
 * Saves a 16 by 8 picture through Qt, then reopens the file with libexiv2 to add a single metadata
 * value.
 */
#include "PhotoFiles.h"

#include <QImage>

#include <exiv2/exiv2.hpp>

#include <string>

bool WritePhoto(const QByteArray& path, const char* format, const char* key, const char* value)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (!picture.save(QString::fromUtf8(path), format))
        return false;
    // With a key given, `value` must not be null, since a std::string is built from it.
    if (!key || !*key)
        return true;
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const std::string name(key);
        // True for names beginning with "Xmp."; every other key is taken as Exif.
        if (name.rfind("Xmp.", 0) == 0) {
            Exiv2::XmpData xmp = image->xmpData();
            xmp[name] = std::string(value);
            image->setXmpData(xmp);
        } else {
            Exiv2::ExifData exif = image->exifData();
            exif[name] = std::string(value);
            image->setExifData(exif);
        }
        image->writeMetadata();
        return true;
    } catch (...) {
        // An exception from libexiv2, as for an unknown key, becomes false; the saved picture
        // stays on disk.
        return false;
    }
}
