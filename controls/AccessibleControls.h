#pragma once

// Makes our own controls known to assistive technology (screen readers, switch access, voice
// control) as what they are: the painted buttons as push buttons with a press action, the link
// labels as links, the number field as a spin button with its value, the hint panel and the LED
// display as static text. Each of these controls calls it before anything can ask for its
// interface; only the first call installs anything.
void InstallAccessibleControls();
