/*
 * Draws a hint panel off screen with grab() and checks it pixel by pixel: the frame, the
 * background, the picture and the text in its box. For text, a grab without any serves as the
 * baseline, so a pixel that differs from it counts as ink whatever the font. The static
 * visibleLines() is also checked directly, without drawing, for how it wraps and cuts a text. Each
 * test builds its own panel, so the tests share just constants and helpers and can run in any
 * order.
 */
#include "TFourthHintPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

namespace {

// The points sampled below are worked out for this size: the last column is 170 and the last row
// 32. If it changes, they must move too.
constexpr QSize PanelSize(171, 33);
const QString HelpHint = QStringLiteral("Для получения справки нажмите \"ПОМОЩЬ\"");
const QString LongHint = QStringLiteral("Для получения справки нажмите \"ПОМОЩЬ\" и прочитайте в ней "
                                        "всё, что написано о переименовании файлов");
const QChar Ellipsis(0x2026);

// Colours compared as plain RGB values, however the palette stores them.
QColor plain(const QColor& color)
{
    // QColor's == also compares the colour model and alpha. Going through rgb() leaves 8-bit red,
    // green and blue with full alpha on both sides, so colours that look equal compare equal.
    return QColor(color.rgb());
}

QColor pixel(const QImage& image, int x, int y)
{
    return plain(image.pixelColor(x, y));
}

QImage grabbed(TFourthHintPanel& panel)
{
    return panel.grab().toImage();
}

} // namespace

class TestFourthHintPanel : public QObject
{
    Q_OBJECT
private slots:
    void frameAndBackground()
    {
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        panel.setText(HelpHint);
        const QImage image = grabbed(panel);
        const QColor frame = plain(panel.palette().color(QPalette::Dark));
        const QColor background = plain(panel.palette().color(QPalette::ToolTipBase));
        // Were the two colours the same, the frame checks below would pass on a panel without a
        // frame.
        QVERIFY(frame != background);
        const int right = PanelSize.width() - 1;
        const int bottom = PanelSize.height() - 1;
        for (int x = 0; x <= right; ++x) {
            QCOMPARE(pixel(image, x, 0), frame);
            QCOMPARE(pixel(image, x, bottom), frame);
        }
        for (int y = 0; y <= bottom; ++y) {
            QCOMPARE(pixel(image, 0, y), frame);
            QCOMPARE(pixel(image, right, y), frame);
        }
        // Inside the frame, away from the picture and the text: the tooltip colour.
        QCOMPARE(pixel(image, 1, 1), background);
        QCOMPARE(pixel(image, right - 1, bottom - 1), background);
        // Column 2 is left of the picture, which starts at 4, and row 25 is below its last row, 4
        // + 15 = 19.
        QCOMPARE(pixel(image, 2, 25), background);
        // Column 169 lies between the text box, whose last column is 23 + 144 - 1 = 166, and the
        // frame at 170.
        QCOMPARE(pixel(image, 169, 16), background);
    }

    void followsThePalette()
    {
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        QPalette colors = panel.palette();
        // Set on the panel itself: a match shows that painting reads the panel's own palette and
        // not fixed colours.
        colors.setColor(QPalette::ToolTipBase, QColor(10, 200, 30));
        colors.setColor(QPalette::Dark, QColor(90, 0, 90));
        panel.setPalette(colors);
        const QImage image = grabbed(panel);
        QCOMPARE(pixel(image, 0, 0), QColor(90, 0, 90));
        QCOMPARE(pixel(image, 100, 30), QColor(10, 200, 30));
    }

    void picture()
    {
        const QImage picture = TFourthHintPanel::infoPicture();
        QCOMPARE(picture.size(), QSize(16, 16));
        // Transparent round the balloon, white inside it, the letter in blue.
        QCOMPARE(picture.pixelColor(15, 15).alpha(), 0);
        QCOMPARE(picture.pixelColor(15, 0).alpha(), 0);
        QCOMPARE(picture.pixelColor(12, 5).toRgb(), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(7, 2).toRgb(), QColor(0, 0, 255));
        QCOMPARE(picture.pixelColor(8, 7).toRgb(), QColor(0, 0, 255));
        int blue = 0;
        int white = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A comparison adds 1 or 0. The minimum counts below leave the exact shape of
                // letter and balloon free, beyond the points sampled above.
                blue += c == QColor(0, 0, 255);
                white += c == QColor(Qt::white);
            }
        QVERIFY(blue >= 10);
        QVERIFY(white >= 60);

        // On the panel it sits at 4, 4 and lets the background through.
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        const QImage image = grabbed(panel);
        const QColor background = plain(panel.palette().color(QPalette::ToolTipBase));
        // A panel position is 4 plus the picture's own coordinate: the blue point 7, 2 is expected
        // at 11, 6, and the transparent corner 15, 15 at 19, 19.
        QCOMPARE(pixel(image, 4 + 7, 4 + 2), QColor(0, 0, 255));
        QCOMPARE(pixel(image, 4 + 12, 4 + 5), QColor(Qt::white));
        QCOMPARE(pixel(image, 4 + 15, 4 + 15), background);
        QCOMPARE(pixel(image, 3, 3), background);
    }

    void textStaysInItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("the help hint") << HelpHint;
        QTest::newRow("a text too long for the box") << LongHint;
        QTest::newRow("one word wider than the box") << QString(60, u'Ж');
        QTest::newRow("many short lines") << QStringLiteral("a\nb\nc\nd\ne");
    }
    void textStaysInItsBox()
    {
        QFETCH(QString, text);
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        const QImage empty = grabbed(panel);
        panel.setText(text);
        QCOMPARE(panel.text(), text);
        const QImage image = grabbed(panel);
        const QRect box = TFourthHintPanel::textBox();
        // The box ends at column 166 and row 28, which leaves 4 pixels to the panel's right and
        // bottom edges.
        QCOMPARE(box, QRect(23, 4, 144, 25));
        int changedInside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (pixel(image, x, y) == pixel(empty, x, y))
                    continue;
                QVERIFY2(box.contains(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++changedInside;
            }
        // Without a minimum, a panel that draws no text at all would pass the loop above.
        QVERIFY(changedInside > 50);
    }

    void textStartsAtItsCorner()
    {
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        const QImage empty = grabbed(panel);
        panel.setText(QStringLiteral("Ш"));
        const QImage image = grabbed(panel);
        // Starts as a null rectangle, which a union ignores, so it grows to the bounds of the
        // differing pixels. If nothing was drawn, left() stays 0 and the check against 23 fails.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixel(image, x, y) != pixel(empty, x, y))
                    ink |= QRect(x, y, 1, 1);
        // Left- and top-aligned: the letter's ink begins just right of 23 and above the middle.
        QVERIFY2(ink.left() >= 23 && ink.left() <= 25, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 4 && ink.top() <= 8, qPrintable(QString::number(ink.top())));
        QVERIFY(ink.bottom() < 4 + QFontMetrics(panel.font()).height());
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // No text gives no lines, not one empty line.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("short") << QStringLiteral("Справка") << QStringList{QStringLiteral("Справка")};
        QTest::newRow("help hint wraps into two lines")
            << HelpHint
            << QStringList{QStringLiteral("Для получения справки"), QStringLiteral("нажмите \"ПОМОЩЬ\"")};
        QTest::newRow("line break kept")
            << QStringLiteral("один\nдва") << QStringList{QStringLiteral("один"), QStringLiteral("два")};
        // Two lines fit, so the third is dropped and the ellipsis goes on the second, although
        // "два" itself fits whole.
        QTest::newRow("third line cut with an ellipsis")
            << QStringLiteral("один\nдва\nтри")
            << QStringList{QStringLiteral("один"), QStringLiteral("два…")};
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TFourthHintPanel panel;
        QCOMPARE(TFourthHintPanel::visibleLines(text, panel.font(), TFourthHintPanel::textBox().size()),
                 expected);
    }

    void tooLongEndsInEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("many words") << LongHint;
        QTest::newRow("one long word") << QString(60, u'Ж');
    }
    void tooLongEndsInEllipsis()
    {
        QFETCH(QString, text);
        TFourthHintPanel panel;
        const QSize box = TFourthHintPanel::textBox().size();
        const QStringList shown = TFourthHintPanel::visibleLines(text, panel.font(), box);
        // Checked first because last() and first() below need a list that is not empty.
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.size() <= 2);
        QVERIFY2(shown.last().endsWith(Ellipsis), qPrintable(shown.last()));
        const QFontMetrics metrics(panel.font());
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= box.width(), qPrintable(line));
        // What is shown is the text's beginning.
        QVERIFY(text.startsWith(shown.first().chopped(shown.size() == 1 ? 1 : 0)));
    }

    // Works on pictures: the same text set twice must leave an identical image, and another text a
    // different one.
    void setTextRepaintsOnlyOnChange()
    {
        TFourthHintPanel panel;
        panel.resize(PanelSize);
        panel.setText(HelpHint);
        const QImage first = grabbed(panel);
        panel.setText(HelpHint);
        QCOMPARE(grabbed(panel), first);
        panel.setText(QStringLiteral("Другое"));
        QVERIFY(grabbed(panel) != first);
        QCOMPARE(panel.sizeHint(), PanelSize);
        QCOMPARE(panel.focusPolicy(), Qt::NoFocus);
    }
};

QTEST_MAIN(TestFourthHintPanel)
#include "test_fourthhintpanel.moc"
