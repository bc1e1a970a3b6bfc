#pragma once

#include <QLineEdit>

class QToolButton;

// A one-line number field with two small up/down buttons at its right edge. Its text stays free
// text (pasting is not filtered); Value() reads it with SpinValue. Typed keys other than digits,
// signs, the decimal separator and control characters are refused with a beep.
class TSpinEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int minValue() const { return minValue_; }
    void setMinValue(int value);
    int maxValue() const { return maxValue_; }
    void setMaxValue(int value);

    // The text read as a number, or the minimum when it is no number; never clamped here.
    int Value() const;
    // Writes the value kept within minValue..maxValue.
    void setValue(int value);

    // Adds delta to Value() and writes the result back kept within minValue..maxValue.
    void stepBy(int delta);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // Whether a typed character is one the field takes.
    static bool acceptsCharacter(QChar ch);

signals:
    // A typed key was refused (it also beeps).
    void keyRefused();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();
    void refuse(QKeyEvent* event);
    void announceValue();

    int minValue_ = 0;
    int maxValue_ = 100;
    int announcedValue_ = 0; // the value assistive technology was last told of
    QToolButton* up_;
    QToolButton* down_;
};
