/*
 * Both measurements work on rendered pixels: one draws the text itself on white and scans for ink,
 * the other tallies the colours of a finished image and compares their luminances.
 */
#include "TextInk.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

int InkRight(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    // The 20 spare columns catch ink that overhangs the text's advance width.
    QImage image(fm.horizontalAdvance(text) + 20, fm.height() + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, fm.ascent(), text);
    p.end();
    // Stays -1 when nothing is inked. Each row starts past the best column so far: ink at 7 makes
    // later rows start at 8.
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                right = x;
    return right;
}

namespace {

double Luminance(QRgb rgb)
{
    const auto linear = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

double Contrast(double a, double b)
{
    // Either order of arguments works; black and white give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

double InkContrast(const QImage& image, const QRect& box)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Clipping keeps pixel() within the image; a box wholly outside leaves no counts.
    const QRect inside = box.intersected(rgb.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[rgb.pixel(x, y) & RGB_MASK];
    if (counts.isEmpty())
        return 1;
    // On a tie, the colour met first in the hash's unspecified order stays the ground.
    QRgb ground = counts.cbegin().key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    const double groundLight = Luminance(ground);
    double most = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, Contrast(Luminance(it.key()), groundLight));
    return most;
}
