#pragma once

#include <QRect>
#include <QSize>

class QKeyEvent;
class QWidget;

// Where the windows added beside the main one open: beside it, never over its controls where the
// screen has room, and always whole on the screen.

// Where a window added beside the main one opens: beside `main` (right, left, below, above, in that
// order) where the screen's free area `screen` has room for `window`; a window that may be made
// smaller, down to `least`, is made so to fit there; otherwise where it covers the least of `main`.
// Always whole within `screen` (its top left on the screen where it is larger). Frames, in global
// coordinates.
QRect PlaceBeside(const QRect& window, const QSize& least, const QRect& main, const QRect& screen);

// `window` moved as little as it takes to stand whole within `screen`.
QRect KeptOnScreen(const QRect& window, const QRect& screen);

// Places `window` beside `main` as PlaceBeside does, on the screen `main` is on.
void PlaceBesideWindow(QWidget* window, const QWidget* main);

// Moves `window` back whole onto its screen where a change of screens left part of it off it.
void KeepOnScreen(QWidget* window);

// Whether the windows are native Wayland ones: the compositor places them and draws no title bar,
// Qt draws it in the window (client-side).
bool OnNativeWayland();

// On native Wayland, widens a window of fixed width whose title would not fit the title bar Qt
// draws for it (the title stands in the middle, the window's buttons at either side). Elsewhere
// the window manager draws the title bar, and nothing changes.
void FitTitleBar(QWidget* window);

// A window added beside the main one is going: where it had the keyboard, `main` gets it back. A
// Wayland compositor, natively or through XWayland, gives it to no window then by itself.
void GiveFocusBack(const QWidget* window, QWidget* main);

// What a window added beside `main` does as it is shown or hidden, before QWidget's own setVisible:
// the first time it shows, its title bar is fitted and it is placed beside `main`; later it is moved
// back whole onto its screen; as it goes, `main` gets the keyboard back. `placed` is the window's
// note of its first showing.
void ShowingBeside(QWidget* window, QWidget* main, bool visible, bool& placed);

// Esc alone closes a window added beside the main one: whether `event` was that key, and closed
// `window`.
bool ClosedByEscape(QWidget* window, QKeyEvent* event);
