/*
 * Draws the text black on white with room to spare at the right, then scans the pixels for the
 * rightmost one that is not white.
 */
#include "TextInk.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

int InkRight(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 20, fm.height() + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(0, fm.ascent(), text);
    p.end();
    // Stays -1 when nothing was drawn; each row looks only to the right of it.
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                right = x;
    return right;
}
