#include "FormLook.h"

#include "WindowFont.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

void SetFormLook(QWidget* form, const QSize& clientSize)
{
    form->setFont(WindowFont());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, kFormColor);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    form->setFixedSize(clientSize);
}

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    window->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                 area.top() + std::max(0, (area.height() - frame.height()) / 2));
}
