#pragma once

#include <QAbstractButton>
#include <QString>

// What our painted push buttons share: they are worked with the mouse alone, and each of them
// only paints. Never takes the keyboard focus, has no keyboard access (no Space or Enter, no
// mnemonic), does not repeat and is not checkable. A click is a press and a release of the left
// button over the button; its handlers run while the button is drawn pressed. Leaving the button
// with the left button held shows it raised, coming back shows it pressed; a double click is one
// click; hiding the button ends a press, which then never comes back drawn pressed. A click whose
// work goes on beside the window after its handler returns holds the button down until it is told.
class PaintedButton : public QAbstractButton
{
    Q_OBJECT
public:
    // The caption is the button's text, shown as it stands: an ampersand makes no mnemonic.
    QString caption() const { return text(); }
    void setCaption(const QString& caption);

    // The click: presses the button, runs the clicked() handlers while it is drawn pressed, and
    // raises it again however they end (also when one throws, or hides or deletes the window),
    // unless one of them holds it down.
    void pressAndClick();

    // Keeps the button drawn pressed once its click has returned, until releaseHold(): for a click
    // whose work goes on beside the window and is told later. The mouse's moves do not raise a held
    // button; hiding it ends the hold, as it ends a press.
    void holdDown();
    void releaseHold();
    bool heldDown() const { return holding_; }

protected:
    explicit PaintedButton(QWidget* parent = nullptr);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool held_ = false;     // the left button went down on the button and is not yet released
    bool holding_ = false;  // held down past its click, until releaseHold
    bool clicking_ = false; // the clicked() handlers run
};
