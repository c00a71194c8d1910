// What the desktop's settings say of the scale windows should take, read
// from their texts. Pure functions, any thread.
#pragma once

#include <optional>
#include <string_view>

// GDK_SCALE: a whole number of device pixels per logical one, held inside 1
// to 4; nothing when unset, empty or not a whole number above 0.
std::optional<double> scaleOfGdkScale(const char* text);
// Xft.dpi: dots per inch over the 96 of scale 1, held inside 1 to 4 and
// rounded to a quarter, as desktops offer 125 % steps; nothing when it is no
// number above 0.
std::optional<double> scaleOfDpi(std::string_view text);
