/*
 * Gives windows, labels and fields their fonts, colours and places, and works out whether a text
 * colour can be read on its background. The colour setters take a copy of the widget's palette,
 * change the roles they need and set it back, which leaves the other roles as they were.
 * SetFormLook goes through KeepReadable to ReadableOn, which judges by ContrastRatio. Nothing is
 * remembered here: the results live in the widgets.
 */
#include "FormLook.h"

#include "WindowFont.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

void SetFormLook(QWidget* form)
{
    form->setFont(WindowFont());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, kFormColor);
    // Labels in the window-text colour (the prefix's and suffix's, the program's name) stand on
    // the fixed orange, whatever the theme's window colour.
    KeepReadable(palette, QPalette::WindowText, kFormColor);
    // Child widgets inherit this palette except for roles they set themselves, so a label coloured
    // by SetTextColor keeps its colour.
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void SetFormLook(QWidget* form, const QSize& clientSize)
{
    SetFormLook(form);
    form->setFixedSize(clientSize);
}

// move() places the frame, so the frame's size is what gets centred. On a screen starting at x =
// 1920 and 1920 wide, a frame of 500 goes to 1920 + 710 = 2630. A frame larger than the screen
// starts at the screen's edge, and without a screen the window stays put.
void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    window->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                 area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

void SetTextColor(QWidget* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Both roles are set together: with only the base fixed, a dark theme's light text would land on
// white.
void SetFieldColors(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

// An item view gets a copy of the text, so the label must have its final text before this call.
void NameByLabel(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    // Qt's item views take no name from their label; they are given its text.
    if (qobject_cast<QAbstractItemView*>(control))
        control->setAccessibleName(label->text());
}

void PlaceLabel(QLabel* label, const QRect& geometry, const QFont& font, const QColor& color)
{
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(font);
    if (color.isValid())
        SetTextColor(label, color);
}

namespace {

// One channel of a colour as light, linear, per WCAG's relative luminance.
double LinearChannel(int value)
{
    const double c = value / 255.0;
    // Near black the curve is a straight line: 10 (0.0392) still falls on it, 11 does not. 153 is
    // 0.6 and gives about 0.319.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black is 0 and white 1; the form's orange comes to about 0.44. Alpha
// is ignored here, which is why ContrastRatio blends first.
double Luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * LinearChannel(rgb.red()) + 0.7152 * LinearChannel(rgb.green()) +
           0.0722 * LinearChannel(rgb.blue());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    // A colour that lets the ground through (a placeholder's) reads as what it makes on it.
    QColor seen = a.toRgb();
    if (seen.alpha() < 255) {
        const QColor ground = b.toRgb();
        const double alpha = seen.alphaF();
        seen = QColor::fromRgbF(float(seen.redF() * alpha + ground.redF() * (1 - alpha)),
                                float(seen.greenF() * alpha + ground.greenF() * (1 - alpha)),
                                float(seen.blueF() * alpha + ground.blueF() * (1 - alpha)));
    }
    const double la = Luminance(seen);
    const double lb = Luminance(b);
    // The lighter one goes on top, so two opaque colours may come in either order. The 0.05 keeps
    // black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// White on the form's orange has about 2.1 and becomes black, which has about 9.8. Black falls
// short only on grounds with a luminance below 0.175, where white reaches more than 4.6, so the
// fallback meets the limit too.
QColor ReadableOn(const QColor& color, const QColor& ground)
{
    if (ContrastRatio(color, ground) >= kLeastTextContrast)
        return color;
    const QColor black = Qt::black;
    return ContrastRatio(black, ground) >= kLeastTextContrast ? black : QColor(Qt::white);
}

// Each group is judged by its own colour. The disabled group is left alone, so greyed text stays
// as the theme has it.
void KeepReadable(QPalette& palette, QPalette::ColorRole role, const QColor& ground)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, ReadableOn(palette.color(group, role), ground));
}
