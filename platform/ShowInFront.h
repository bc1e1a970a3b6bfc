#pragma once

class QWidget;

// Shows a window where it was left, restored if it was minimised (by the program or by a window
// manager that gave it a minimise button), in front of the others and active.
void ShowInFront(QWidget* window);
