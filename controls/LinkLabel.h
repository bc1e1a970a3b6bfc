#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

// A text label that works as a link: underlined whatever font it is given, the hand cursor, and a
// click when the left button is pressed and released on it (a double click is one click). It
// tells the mouse's coming and going, for a window that colours its links while hovered, and can
// show a hint once the mouse has rested on it.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    // The hint shows when the mouse has rested `pauseMs` on the link and goes after `shownMs`;
    // leaving the link or pressing a mouse button on it ends it. No hint when empty.
    void setHint(const QString& hint, int pauseMs, int shownMs);
    QString hint() const { return hint_; }

    // The link's action, as a click with the mouse does it.
    void click();

signals:
    void clicked();
    void entered();
    void left();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void underline();
    void showHint();
    void endHint();

    QString hint_;
    int hintShownMs_ = 0;
    QTimer hintPause_;
    bool hintShown_ = false;
    bool pressed_ = false; // the left button went down on the link and is not yet released
};
