#pragma once

#include <QFont>
#include <QString>

// The last pixel column that a text's ink reaches, drawn from x = 0 as a left-aligned label draws
// it: a label's text fits its box when this is less than the box's width.
int InkRight(const QString& text, const QFont& font);
