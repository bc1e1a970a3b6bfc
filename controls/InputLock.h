#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While it lives, what the user does (mouse, keys, wheel, touch, shortcuts, context menus, drops)
// reaches one window only, the one it is made for; every other window of the program goes on
// painting and answering the window manager, and looks as it did (nothing is greyed), but takes
// nothing in. So a batch that runs beside the windows, from the click that started it until it is
// told, cannot have its folder, its fields or its list changed under it, nor be started again.
// Escape, wherever it is pressed, is told as `escapePressed` (perhaps more than once for one
// press). One lock at a time.
class InputLock : public QObject
{
    Q_OBJECT
public:
    explicit InputLock(QWidget* open);
    ~InputLock() override;
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

    // Whether a lock now keeps `object` from the user. Assistive technology's actions (pressing a
    // button) come as calls, not as events: their controls ask this first.
    static bool Refuses(const QObject* object);

signals:
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOpen(const QObject* object) const;

    QPointer<QWidget> open_;
};
