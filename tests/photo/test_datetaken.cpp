/*
 * Checks how the date a picture was taken is read, for one path through DateTaken and for a whole
 * folder through DatesTaken. The photos are made on the spot: WritePhoto puts a picture into a
 * temporary folder, given at most one metadata tag, and the answer is compared with epoch seconds
 * worked out by localSeconds. An empty optional means "undated", expected alike for a photo with
 * no usable date, for bytes that are no picture and for a missing file.
 */
#include "DateTaken.h"
#include "PhotoFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// QDateTime gets no zone here, so the fields count as the machine's local time and the expected
// number moves with the time zone the test runs in.
qint64 localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

} // namespace

// Lets the optional travel through the test's data table as a column type. The macro has to stand
// outside any namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestDateTaken : public QObject
{
    Q_OBJECT
private slots:
    void dateOfOnePhoto_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<qint64>>("expected");

        // A typed empty value: the stream operator takes the type from its argument, and a bare
        // std::nullopt would not match the column's type.
        const std::optional<qint64> none;
        QTest::newRow("JPEG with the original time")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray("Exif.Photo.DateTimeOriginal")
            << QByteArray("2021:06:01 10:20:30") << std::optional(localSeconds(2021, 6, 1, 10, 20, 30));
        QTest::newRow("JPEG without EXIF")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray() << QByteArray() << none;
        QTest::newRow("JPEG with only the time of digitizing")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray("Exif.Photo.DateTimeDigitized")
            << QByteArray("2020:02:29 23:59:59") << std::optional(localSeconds(2020, 2, 29, 23, 59, 59));
        // The value is the same as in the row above, so the key alone makes the difference between
        // a date and none.
        QTest::newRow("JPEG with only the time of its last change is undated")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray("Exif.Image.DateTime")
            << QByteArray("2020:02:29 23:59:59") << none;
        // Month 0 and day 0 exist in no calendar, so the tag is present but must not turn into a
        // number.
        QTest::newRow("JPEG of a camera whose clock was never set")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray("Exif.Photo.DateTimeOriginal")
            << QByteArray("0000:00:00 00:00:00") << none;
        QTest::newRow("JPEG with the time in XMP")
            << QByteArray("a.jpg") << QByteArray("JPG") << QByteArray("Xmp.xmp.CreateDate")
            << QByteArray("2019-03-04T05:06:07") << std::optional(localSeconds(2019, 3, 4, 5, 6, 7));
        QTest::newRow("PNG with the original time")
            << QByteArray("b.png") << QByteArray("PNG") << QByteArray("Exif.Photo.DateTimeOriginal")
            << QByteArray("2018:12:31 00:00:01") << std::optional(localSeconds(2018, 12, 31, 0, 0, 1));
        QTest::newRow("PNG with the time in XMP")
            << QByteArray("b.png") << QByteArray("PNG") << QByteArray("Xmp.exif.DateTimeOriginal")
            << QByteArray("2016-08-09T10:11:12") << std::optional(localSeconds(2016, 8, 9, 10, 11, 12));
        QTest::newRow("Cyrillic name")
            << QByteArray("фото.jpg") << QByteArray("JPG") << QByteArray("Exif.Photo.DateTimeOriginal")
            << QByteArray("2022:01:02 03:04:05") << std::optional(localSeconds(2022, 1, 2, 3, 4, 5));
    }

    void dateOfOnePhoto()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(std::optional<qint64>, expected);

        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        // A failed QVERIFY leaves the function, so DateTaken is not run on a photo that could not
        // be written.
        QVERIFY(WritePhoto(path, format.constData(), key.constData(), value.constData()));
        QCOMPARE(DateTaken(path), expected);
    }

    void noPictureHasNoDate_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named as a photo") << QByteArray("not a picture at all");
        QTest::newRow("empty file") << QByteArray();
        // The length 12 is given because the data holds zero bytes; without it the array would end
        // at the first one, after 4 bytes. The literal is split since "E" is a hex digit and would
        // otherwise join the \x40 escape.
        QTest::newRow("JPEG cut after its start") << QByteArray("\xff\xd8\xff\xe1\x00\x40"
                                                                "Exif\0\0",
                                                                12);
    }

    void noPictureHasNoDate()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("x.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes QFile's buffer; DateTaken opens the file by its path and could otherwise
        // find it still empty.
        file.close();
        QCOMPARE(DateTaken(QFile::encodeName(file.fileName())), std::optional<qint64>());
        QCOMPARE(DateTaken(QFile::encodeName(dir.filePath(QStringLiteral("missing.jpg")))),
                 std::optional<qint64>());
    }

    // Enough files for two threads: each date lands at its own file's place.
    void manyFilesInTheirOrder()
    {
        QTemporaryDir dir;
        constexpr int kFiles = 150;
        QList<QByteArray> names;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name = QByteArray::number(i) + ".jpg";
            names << name;
            const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
            if (i % 3 == 0) {
                QVERIFY(WritePhoto(path, "JPG"));
            } else {
                // Each dated file gets its own second, so a swapped pair shows: file 61 has
                // 00:01:01 and the last, 149, has 00:02:29.
                const QByteArray date = QStringLiteral("2000:01:01 00:%1:%2")
                                            .arg(i / 60, 2, 10, QLatin1Char('0'))
                                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                                            .toLatin1();
                QVERIFY(WritePhoto(path, "JPG", "Exif.Photo.DateTimeOriginal", date.constData()));
            }
        }
        const std::vector<std::optional<qint64>> dates =
            DatesTaken(QFile::encodeName(dir.path()), kFiles,
                       [&names](qsizetype i) -> const QByteArray& { return names[i]; });
        // Comes before the loop, which indexes up to kFiles - 1. Undated files must keep an empty
        // place: were they dropped, 100 entries would come back instead of 150.
        QCOMPARE(dates.size(), size_t(kFiles));
        for (int i = 0; i < kFiles; ++i) {
            const std::optional<qint64> expected =
                i % 3 == 0 ? std::nullopt : std::optional(localSeconds(2000, 1, 1, 0, i / 60, i % 60));
            QCOMPARE(dates[size_t(i)], expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestDateTaken)
#include "test_datetaken.moc"
