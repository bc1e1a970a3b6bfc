#pragma once

#include <QFont>
#include <QString>

// The last pixel column that a text's ink reaches, drawn from x = 0 as a left-aligned label draws
// it: a label's text fits its box when this is less than the box's width.
int InkRight(const QString& text, const QFont& font);

class QImage;
class QRect;

// How a text drawn in `box` of a rendered `image` stands out from its ground, as WCAG counts
// contrast (1 to 21): the ground is the box's most frequent colour, the text's colour the pixel
// that differs from it most (a glyph's fully covered pixel). 1 when the box shows nothing but its
// ground.
double InkContrast(const QImage& image, const QRect& box);
