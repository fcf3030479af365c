// Text <-> number conversions of the seven-segment display's numeric mode.
//
// They behave the same under every locale: the display only knows the point as a
// decimal separator, so a locale's comma must never leak into the digits.
#pragma once

#include <optional>
#include <string>

namespace floattext {

// Accepts optional blanks around, a sign, digits with at most one point and an optional
// exponent ("  -2.5e3 "); anything else, the empty text included, is not a number.
std::optional<double> parse(const std::string& text);

// The shortest text of at most 15 significant digits: "3.14159", "12", "0.45",
// "1E20", "1.5E-6" (an exponent only for very large or very small magnitudes).
std::string general(double v);

// Formats v with a picture of '0' (digit always shown), '#' (digit shown only when
// significant) and one '.', e.g. "000000.######", "0000.00", "0.00". Rounds exact
// decimal halves away from zero; a minus sign only when the shown number is not zero.
std::string picture(double v, const std::string& pic);

}  // namespace floattext
