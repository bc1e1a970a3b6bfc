#pragma once

#include <QByteArray>

// A small picture at `path` in `format` ("JPG", "PNG", "TIFF", ...) as Qt writes it, then given
// metadata by libexiv2: `value` under `key` ("Exif.Photo.DateTimeOriginal", "Xmp.xmp.CreateDate",
// ...), or none when `key` is empty. False when either step failed.
bool WritePhoto(const QByteArray& path, const char* format, const char* key = nullptr,
                const char* value = nullptr);
