#pragma once

#include <QFont>

// The windows' font: "MS Sans Serif" where it exists, otherwise the one sans font with Cyrillic
// glyphs that the project installs (Liberation Sans, Arial's widths, closest to the layout).
// Sizes are pixel heights: the window font is 11.
QFont WindowFont(int pixelSize = 11, bool bold = false);
