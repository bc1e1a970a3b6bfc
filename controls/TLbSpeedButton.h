#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A flat, painted push button worked with the mouse alone: gradient face from the light colour
// to white and back, rounded border in the shadow colour. It never takes the keyboard focus.
class TLbSpeedButton : public QWidget
{
    Q_OBJECT
public:
    explicit TLbSpeedButton(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    QColor lightColor() const { return m_lightColor; }
    void setLightColor(const QColor& color);

    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);

    // True from the press of the left button over the button until its release.
    bool isDown() const { return m_down; }

    // The face colour of one row of a button of the given height (the border is drawn over it).
    static QColor faceColor(const QColor& light, int row, int height, bool down);
    // The row where the face is white.
    static int turningRow(int height, bool down);

    QSize sizeHint() const override;

signals:
    // Emitted on the release of the left button over the button while it is still drawn pressed.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setDown(bool down);

    QString m_caption;
    QColor m_lightColor;
    QColor m_shadowColor;
    bool m_down = false;
};
