#pragma once

#include <functional>

class QWidget;

// Makes our own controls known to assistive technology (screen readers, switch access, voice
// control) as what they are: the painted buttons as push buttons with a press action, the link
// labels as links, the number field as a spin button with its value, the hint panel and the LED
// display as static text. Each of these controls calls it before anything can ask for its
// interface; only the first call installs anything.
void InstallAccessibleControls();

// Runs a control's action from the event loop, as the mouse's click runs from an event: the
// assistive technology's call is answered at once, and whatever the action starts (a long batch, a
// message box) never holds that call until it times out. Nothing runs when the control has gone,
// or is hidden or disabled by then.
void RunActionLater(QWidget* control, std::function<void()> action);
