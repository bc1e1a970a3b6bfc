#pragma once

class QWidget;

// Takes a shown window's entry out of the desktop's taskbar while the window stays on the screen.
// On X11 a panel lists every normal window whose state does not say to skip the taskbar; Qt has no
// flag for that state, and a shown window's state is the window manager's to change, so it is
// asked as the desktop hints prescribe. Where there is no X11 (offscreen, Wayland) nothing is done.
void RemoveTaskbarEntry(QWidget* window);
