/*
 * Checks the format, size and key colours of the program's icons, and that the committed files
 * still equal the output of the drawing script. The window icon is read from the Qt resources, the
 * menu icons from the source tree. PNG format details come straight from the file's bytes, while
 * colours are tested on decoded images. The last test runs the script into a temporary folder and
 * compares each file it makes with the committed one.
 */
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kSourceDir = QStringLiteral(KVILTON_SOURCE_DIR);
// qRgb() sets alpha to 255, so comparing a whole pixel with this value also demands full opacity.
const QRgb kOrange = qRgb(255, 153, 0);

QString menuIcon(int size)
{
    return kSourceDir + QStringLiteral("/resources/icons/hicolor/%1x%1/apps/kvilton.png").arg(size);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bit depth and colour type from a PNG's header chunk, which always comes first.
struct PngHeader
{
    // No byte can be -1, so a header that was not recognised fails every comparison with a real
    // value.
    int depth = -1;
    int colourType = -1;
};

PngHeader pngHeader(const QByteArray& png)
{
    // The signature takes 8 bytes, the chunk length 4 and the type 4 (at 12), then width and
    // height 4 each. That puts the depth at 24 and the colour type at 25, hence the least size of
    // 26.
    if (png.size() < 26 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return {};
    // char may be signed, so without the casts a byte of 128 or more would come out negative.
    return {static_cast<unsigned char>(png.at(24)), static_cast<unsigned char>(png.at(25))};
}

bool sameImage(const QString& left, const QString& right)
{
    const QImage a(left);
    const QImage b(right);
    // Two unreadable files would give two equal null images, so one side must be known to have
    // loaded. The shared format makes a palette file and a true-colour file with the same pixels
    // equal.
    return !a.isNull() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    // The window's icon: one 32 x 32 picture in 16 colours, from the program's resources.
    void windowIconIsA16ColourPicture()
    {
        // The raw bytes are needed because QImage stores 4-bit indices as whole bytes: the decoded
        // image is Indexed8 whatever the depth in the file.
        const QByteArray png = readAll(QStringLiteral(":/kvilton.png"));
        QVERIFY2(!png.isEmpty(), "the icon is not in the resources");
        const PngHeader header = pngHeader(png);
        QCOMPARE(header.colourType, 3); // palette
        QCOMPARE(header.depth, 4);      // 16 entries at most

        const QImage image = QImage::fromData(png);
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QVERIFY(image.colorCount() <= 16);
    }

    void windowIconIsOrangeOnTransparent()
    {
        const QImage image = QImage(QStringLiteral(":/kvilton.png")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        int orange = 0;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Each comparison adds 1 or 0. Blended edge pixels differ from kOrange and are not
                // counted.
                orange += pixel == kOrange;
                transparent += qAlpha(pixel) == 0;
            }
        }
        // A low bar of 50 among 1024 pixels: it catches a blank or recoloured icon without fixing
        // the exact drawing.
        QVERIFY2(orange >= 50, qPrintable(QStringLiteral("%1 orange pixels").arg(orange)));
        QVERIFY(transparent > 0);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(16, 20)) == 255);
    }

    void menuIcons_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void menuIcons()
    {
        QFETCH(int, size);
        const QImage image(menuIcon(size));
        QVERIFY2(!image.isNull(), qPrintable(menuIcon(size)));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        // The same picture at every size: transparent top-left corner, opaque orange badge.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(argb.pixel(0, 0)), 0);
        // The point scales with the icon: (13, 11) at 16 pixels, (27, 22) at 32 and (220, 176) at
        // 256. Multiplying first matters, since 55 / 64 alone is 0 in integers.
        const QRgb badge = argb.pixel(size * 55 / 64, size * 22 / 32);
        // name() leaves alpha out, so opacity is checked separately; as text, a wrong colour is
        // readable in the failure message.
        QCOMPARE(QColor(badge).name(), QColor(kOrange).name());
        QCOMPARE(qAlpha(badge), 255);
    }

    // The menu shows at 32 pixels the very picture the window shows.
    void menuIcon32IsTheWindowIcon()
    {
        // Bytes are compared, not pixels, so saving one copy again with another compression
        // already fails.
        QCOMPARE(readAll(menuIcon(32)), readAll(QStringLiteral(":/kvilton.png")));
    }

    void scalableIconIsSvg()
    {
        QFile file(kSourceDir + QStringLiteral("/resources/icons/hicolor/scalable/apps/kvilton.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        QCOMPARE(xml.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
        QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 32 32"));
        int shapes = 0;
        bool orange = false;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                (xml.name() == QStringLiteral("path") || xml.name() == QStringLiteral("circle"))) {
                ++shapes;
                // Once found, the colour stays found. The fill must be written exactly like this;
                // capital letters or a style attribute would not count.
                orange |= xml.attributes().value(QStringLiteral("fill")) == QStringLiteral("#ff9900");
            }
        }
        // An XML error ends the loop just as the end of the file does, so it has to be ruled out
        // before the counts mean anything.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(shapes > 5);
        QVERIFY(orange);
    }

    // The committed icons are what the drawing script makes: nobody edited one by hand and
    // forgot the others.
    void committedIconsMatchTheScript()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess script;
        script.start(QStringLiteral(KVILTON_PYTHON3),
                     {kSourceDir + QStringLiteral("/scripts/make-icons.py"), out.path()});
        // waitForFinished() also returns false when Python could not be started, and errorString()
        // then tells which of the two happened.
        QVERIFY2(script.waitForFinished(120000), qPrintable(script.errorString()));
        QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
                 script.readAllStandardError().constData());

        int compared = 0;
        QDirIterator files(out.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString made = files.next();
            // The script's folder layout mirrors resources: icons/hicolor/32x32/apps/kvilton.png
            // below the temporary folder is compared with the same path below resources.
            const QString committed =
                kSourceDir + QStringLiteral("/resources/") + QDir(out.path()).relativeFilePath(made);
            QVERIFY2(QFile::exists(committed), qPrintable(committed));
            // Different zlib builds can pack equal pixels into different bytes, so PNG files are
            // compared as images and the rest byte by byte.
            if (made.endsWith(QStringLiteral(".png")))
                QVERIFY2(sameImage(made, committed), qPrintable(committed));
            else
                QVERIFY2(readAll(made) == readAll(committed), qPrintable(committed));
            ++compared;
        }
        // Without this count a script that wrote nothing would pass, as the loop would never run.
        QCOMPARE(compared, 8); // the window icon, six menu sizes and the scalable one
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
