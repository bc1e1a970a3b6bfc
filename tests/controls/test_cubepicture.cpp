#include "CubePicture.h"

#include <QTest>

namespace {

const QColor Orange(255, 153, 0);

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

// Magenta seen through orange glass: red and blue, with less green than blue. Neither the
// orange nor its glass shades have that much blue.
bool isMagentaish(const QColor& c)
{
    return c.red() > 120 && c.blue() > 60 && c.green() < c.blue();
}

} // namespace

class TestCubePicture : public QObject
{
    Q_OBJECT
private slots:
    void picture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("information window") << QSize(129, 135);
        QTest::newRow("splash window") << QSize(180, 185);
    }
    void picture()
    {
        QFETCH(QSize, size);
        const QImage image = CubePicture(size);
        QCOMPARE(image.size(), size);
        const int right = size.width() - 1;
        const int bottom = size.height() - 1;
        // On orange: the corners lie outside the cubes.
        for (const QPoint& corner :
             {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QCOMPARE(pixel(image, corner.x(), corner.y()), Orange);

        // The magenta cube sits in the middle, seen through the outer one; the outer cube fills
        // most of the picture around it, drawn in other shades of orange.
        int magenta = 0;
        int changedOrange = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QColor c = pixel(image, x, y);
                if (isMagentaish(c)) {
                    ++magenta;
                    QVERIFY(qAbs(x - size.width() / 2) < size.width() / 4);
                    QVERIFY(qAbs(y - size.height() / 2) < size.height() / 4);
                } else if (c != Orange) {
                    ++changedOrange;
                }
            }
        }
        const int area = size.width() * size.height();
        QVERIFY2(magenta > area / 20, qPrintable(QString::number(magenta)));
        QVERIFY2(changedOrange > area / 3, qPrintable(QString::number(changedOrange)));
        QVERIFY(isMagentaish(
            pixel(image, size.width() / 2 - size.width() / 10, size.height() / 2 + size.height() / 20)));
    }

    void emptySizeGivesAnEmptyPicture() { QVERIFY(CubePicture(QSize(0, 0)).isNull()); }
};

QTEST_MAIN(TestCubePicture)
#include "test_cubepicture.moc"
