#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A flat painted push button: a face colour with a two-line bevel whose shades come from the face
// colour and a contrast. It never takes the keyboard focus; a click is a left press and a release
// over the button.
class TSPCButton : public QWidget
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

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor faceColor() const { return face_; }
    void setFaceColor(const QColor& face);
    int borderContrast() const { return contrast_; }
    void setBorderContrast(int contrast);

    // Drawn sunken: held down with the mouse over it.
    bool isDown() const { return down_; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setDown(bool down);

    QString caption_;
    QColor face_;
    int contrast_ = 60;
    bool held_ = false; // the left button went down on the button and is not yet released
    bool down_ = false;
};
