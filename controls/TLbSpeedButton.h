#pragma once

#include "PaintedButton.h"

#include <QColor>
#include <QString>

// A flat painted push button: gradient face from the light colour to white and back, rounded
// border in the shadow colour. PaintedButton gives it its mouse-only press and click.
class TLbSpeedButton : public PaintedButton
{
    Q_OBJECT
public:
    explicit TLbSpeedButton(const QString& caption, QWidget* parent = nullptr);

    QColor lightColor() const { return lightColor_; }
    void setLightColor(const QColor& color);

    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& color);

    // The face colour of one row of a button of the given height (the border is drawn over it).
    static QColor faceColor(const QColor& light, int row, int height, bool down);
    // The row where the face is white.
    static int turningRow(int height, bool down);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor lightColor_;
    QColor shadowColor_;
};
