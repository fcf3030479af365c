// Number text of the displays.
#pragma once

#include <string>

// v rounded to `decimals` places from the double's exact value (exact halves away from zero),
// "-" when negative, "." before the decimals, right-aligned with blanks to at least `width`
// characters and never cut.
std::string formatFixed(double v, int width, int decimals);
