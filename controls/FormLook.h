#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// The orange of all three windows, RGB(255,153,0).
inline const QColor kFormColor(255, 153, 0);

// What the program's windows share: the orange background and the window font.
void SetFormLook(QWidget* form);
// The same with a fixed client size, as the windows laid out in pixels have.
void SetFormLook(QWidget* form, const QSize& clientSize);

// Centres a window on its screen from the screen's full size, never above or left of it.
void CentreOnScreen(QWidget* window);

// The colour a label's text is drawn in.
void SetTextColor(QWidget* label, const QColor& color);

// Input fields are white with black text.
void SetFieldColors(QWidget* field);

// Makes `label` name `control` for assistive technology: the label tells that it labels the
// control, and a field tells that it is labelled by it (Qt's item views do not tell that side).
// The label's text has no "&", so it makes no mnemonic and the keyboard works as before.
void NameByLabel(QLabel* label, QWidget* control);

// Places a label of a window: its box, its text from the top left corner, its font, and its text
// colour unless that is invalid (the window-text colour stays).
void PlaceLabel(QLabel* label, const QRect& geometry, const QFont& font, const QColor& color = QColor());

// A label of `form`, placed as above; Label is QLabel or a control derived from it.
template <typename Label = QLabel>
Label* MakeLabel(QWidget* form, const QRect& geometry, const QString& text, const QFont& font,
                 const QColor& color = QColor())
{
    auto* label = new Label(text, form);
    PlaceLabel(label, geometry, font, color);
    return label;
}
