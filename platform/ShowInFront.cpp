#include "ShowInFront.h"

#include <QWidget>

void ShowInFront(QWidget* window)
{
    // show() leaves a minimised window minimised: it counts as shown already.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}
