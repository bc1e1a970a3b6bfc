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

    int minValue() const { return m_minValue; }
    void setMinValue(int value);
    int maxValue() const { return m_maxValue; }
    void setMaxValue(int value);

    // The text read as a number, or the minimum when it is no number; never clamped here.
    int Value() const;
    // Writes the value kept within minValue..maxValue.
    void setValue(int value);

    // Adds delta to Value() and writes the result back kept within minValue..maxValue.
    void stepBy(int delta);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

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

    int m_minValue = 0;
    int m_maxValue = 100;
    QToolButton* m_up;
    QToolButton* m_down;
};
