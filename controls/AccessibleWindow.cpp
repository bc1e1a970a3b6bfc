/*
 * Fixes the role as Window and leaves everything else to QAccessibleWidget.
 */
#include "AccessibleWindow.h"

AccessibleWindow::AccessibleWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
