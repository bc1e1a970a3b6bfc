#pragma once

#include "PaintedButton.h"

#include <QColor>

// A flat painted push button: a face colour with a two-line bevel whose shades come from the face
// colour and a contrast. PaintedButton gives it its mouse-only press and click.
class TSPCButton : public PaintedButton
{
    Q_OBJECT
public:
    struct Shades
    {
        QColor light;
        QColor dark;
        QColor mid;
    };
    // The bevel's shades for a face colour and a contrast in percent, channel by channel:
    // light = c + c·k/100 (at most 255), dark = c − c·k/100, mid = c·(100 − k div 2)/100, each
    // rounded to the nearest whole number with halves going to the even one.
    static Shades shadesFor(const QColor& face, int contrast);

    explicit TSPCButton(QWidget* parent = nullptr);

    QColor faceColor() const { return face_; }
    void setFaceColor(const QColor& face);
    int borderContrast() const { return contrast_; }
    void setBorderContrast(int contrast);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor face_;
    int contrast_ = 60;
};
