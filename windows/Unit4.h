#pragma once

#include "Numbering.h"

#include <QWidget>

class QLabel;
class TSpinEdit;

// The window "Нумерация": the first number of a batch and the step from one file's number to the
// next. Each change is taken at once, as the main window's fields are; closing it only hides it.
// Nothing is kept between runs: each run starts at 1 and 1.
class TForm4 : public QWidget
{
    Q_OBJECT
public:
    // The main window, whose window this one belongs to.
    explicit TForm4(QWidget* mainWindow = nullptr);
    ~TForm4() override;

    QLabel* Label1;
    QLabel* Label2;
    TSpinEdit* SpinEdit1; // the first number
    TSpinEdit* SpinEdit2; // the step

    // The fields as numbers, each kept within its bounds (a pasted text can hold any number).
    Numbering Value() const;

    // Opens beside the main window the first time, and where it was left afterwards.
    void setVisible(bool visible) override;

signals:
    void Change();

protected:
    // Esc closes the window; Enter takes the values and closes it.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placed_ = false;
};
