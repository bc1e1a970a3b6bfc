#pragma once

#include <QWidget>

class LinkLabel;
class QLabel;
class QTimer;
class TLMDLEDLabel;

// The borderless window that covers start-up. Its timer starts when it is made; hiding it waits,
// keeping it painted and clickable, until the timer has run out, so that it stays up at least
// that long however quick start-up is.
class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumTime = 3500; // ms from the window's making

    explicit TSplashForm(int minimumTime = kMinimumTime, QWidget* parent = nullptr);
    ~TSplashForm() override;

    QLabel* Image1;
    QLabel* Image2;
    QLabel* Label1;
    LinkLabel* Label3;
    QLabel* Label4;
    TLMDLEDLabel* LMDLEDLabel1;
    QLabel* Label2;
    QTimer* Timer1;

    void Timer1Timer();
    // Whether the window may close: only once the timer has run out.
    bool FormCloseQuery();
    // Runs when the window is asked to hide, while it is still on the screen: handles events,
    // waiting for them rather than spinning, until the window may close.
    void FormHide();
    void Label3Click();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TSplashForm* SplashForm;
