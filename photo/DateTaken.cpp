#include "DateTaken.h"

#include <QDateTime>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Where the time of taking is kept, the most telling first.
constexpr const char* kExifKeys[] = {
    "Exif.Photo.DateTimeOriginal",
    "Exif.Image.DateTimeOriginal",
    "Exif.Photo.DateTimeDigitized",
};
constexpr const char* kXmpKeys[] = {
    "Xmp.exif.DateTimeOriginal",
    "Xmp.photoshop.DateCreated",
    "Xmp.xmp.CreateDate",
};
// The same in a movie, from the library's video reader.
constexpr const char* kMovieKeys[] = {
    "Xmp.video.DateUTC",
    "Xmp.video.MediaCreateDate",
};

// Below this many files a second thread costs more than it saves.
constexpr qsizetype kFilesWorthThreads = 64;
constexpr int kThreads = 2;

void prepareLibrary()
{
    // Once, before any thread reads: the XMP toolkit is not safe to set up from two at once, and
    // the library's own complaints about odd files would go to the terminal.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
#ifdef EXV_ENABLE_BMFF
        Exiv2::enableBMFF(true); // HEIC, AVIF, CR3
#endif
    });
}

// A QuickTime or MP4 movie's times, as the library's video reader gives them: whole seconds since
// the start of 1904, in UTC; 0 when the camera did not set them.
constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

std::optional<qint64> movieSecondsOf(const std::string& text)
{
    bool isNumber = false;
    const qint64 since1904 = QString::fromStdString(text).trimmed().toLongLong(&isNumber);
    if (!isNumber || since1904 <= 0)
        return std::nullopt;
    return since1904 - kSecondsFrom1904To1970;
}

std::optional<qint64> secondsOf(const std::string& text)
{
    const QString value = QString::fromStdString(text).trimmed();
    // EXIF writes "2024:05:17 14:03:09"; a camera without a set clock writes zeros or blanks.
    QDateTime time = QDateTime::fromString(value.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!time.isValid())
        time = QDateTime::fromString(value, Qt::ISODate); // XMP: "2024-05-17T14:03:09+02:00"
    if (!time.isValid())
        return std::nullopt;
    return time.toSecsSinceEpoch();
}

} // namespace

std::optional<qint64> DateTaken(const QByteArray& path)
{
    prepareLibrary();
    try {
        auto image = Exiv2::ImageFactory::open(std::string(path.constData(), size_t(path.size())));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const char* key : kExifKeys) {
            const auto found = exif.findKey(Exiv2::ExifKey(key));
            if (found != exif.end()) {
                if (const std::optional<qint64> seconds = secondsOf(found->toString()))
                    return seconds;
            }
        }
        const Exiv2::XmpData& xmp = image->xmpData();
        for (const char* key : kXmpKeys) {
            const auto found = xmp.findKey(Exiv2::XmpKey(key));
            if (found != xmp.end()) {
                if (const std::optional<qint64> seconds = secondsOf(found->toString()))
                    return seconds;
            }
        }
        for (const char* key : kMovieKeys) {
            const auto found = xmp.findKey(Exiv2::XmpKey(key));
            if (found != xmp.end()) {
                const std::string value = found->toString();
                if (const std::optional<qint64> seconds = movieSecondsOf(value))
                    return seconds;
                if (const std::optional<qint64> seconds = secondsOf(value))
                    return seconds;
            }
        }
    } catch (...) {
        // Not a picture the library knows, unreadable, or damaged: no date, as without metadata.
    }
    return std::nullopt;
}

std::vector<std::optional<qint64>> DatesTaken(const QByteArray& folder, qsizetype count,
                                              const std::function<const QByteArray&(qsizetype)>& nameAt)
{
    prepareLibrary();
    std::vector<std::optional<qint64>> dates(size_t(std::max<qsizetype>(count, 0)));
    const QByteArray base = folder.endsWith('/') ? folder : folder + '/';
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        QByteArray path = base;
        for (qsizetype i = next++; i < count; i = next++) {
            path.truncate(base.size());
            path += nameAt(i);
            dates[size_t(i)] = DateTaken(path);
        }
    };
    if (count < kFilesWorthThreads) {
        work();
        return dates;
    }
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(work);
    } // joined here, before the dates are handed out
    return dates;
}
