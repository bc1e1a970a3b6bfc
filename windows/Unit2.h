#pragma once

#include <QWidget>

class LinkLabel;
class QLabel;
class TSPCButton;

// The information window: the program's name, version and year and the maker's clickable
// addresses. Stays on top of the desktop; closing it only hides it.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    // The main window, whose window this one belongs to: no taskbar button of its own, and it
    // goes and comes back with the main window.
    explicit TForm2(QWidget* mainWindow = nullptr);
    ~TForm2() override;

    QLabel* Image1;
    QLabel* LabelProgram;
    QLabel* Label10;
    QLabel* LabelVer;
    QLabel* LabelYear;
    LinkLabel* Label1;
    LinkLabel* Label2;
    LinkLabel* Label3;
    TSPCButton* SPCButton1;

    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label1MouseEnter();
    void Label2MouseEnter();
    void Label3MouseEnter();
    void Label1MouseLeave();
    void Label2MouseLeave();
    void Label3MouseLeave();
    void SPCButton1Click();

    // Centres the window on the screen the first time it is shown.
    void setVisible(bool visible) override;

private:
    bool placed_ = false;
};

extern TForm2* Form2;
