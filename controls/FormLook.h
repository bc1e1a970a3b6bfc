#pragma once

#include <QColor>
#include <QSize>

class QWidget;

// The orange of all three windows, RGB(255,153,0).
inline const QColor kFormColor(255, 153, 0);

// What the three windows share: the orange background, the window font and a fixed client size.
void SetFormLook(QWidget* form, const QSize& clientSize);

// Centres a window on its screen from the screen's full size, never above or left of it.
void CentreOnScreen(QWidget* window);
