#include "format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Fraction digits that print a double's magnitude exactly: a finite double is M x 2^e with
// a 53-bit M, and 2^-k has exactly k decimals, so 53 - exponent digits always suffice.
int exactFractionDigits(double magnitude) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    return std::max(0, 53 - exponent);
}

// The magnitude's exact decimal expansion, with at least `minFraction` fraction digits.
std::string exactDecimal(double magnitude, int minFraction) {
    const int digits = std::max(minFraction, exactFractionDigits(magnitude));
    const int size = std::snprintf(nullptr, 0, "%.*f", digits, magnitude);
    std::vector<char> text(static_cast<std::size_t>(size) + 1);
    std::snprintf(text.data(), text.size(), "%.*f", digits, magnitude);
    return std::string(text.data(), static_cast<std::size_t>(size));
}

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Rounds the magnitude to `decimals` places. With the exact expansion at hand, the dropped
// part is at least one half exactly when its first digit is 5 or more, so exact halves go
// away from zero.
std::string roundedMagnitude(double magnitude, int decimals) {
    const std::string exact = exactDecimal(magnitude, decimals + 1);
    const std::size_t point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, decimals);
    if (exact[point + 1 + decimals] >= '5') incrementDigits(digits);
    if (decimals == 0) return digits;
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
    return digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

std::string padLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Infinities and NaN have no digits; they are written as the C library writes them.
std::string nonFiniteText(double v) {
    if (std::isnan(v)) return "nan";
    return v < 0 ? "-inf" : "inf";
}

}  // namespace

std::string formatFixed(double v, int width, int decimals) {
    if (!std::isfinite(v)) return padLeft(nonFiniteText(v), width);
    const std::string magnitude = roundedMagnitude(std::fabs(v), std::max(0, decimals));
    return padLeft((v < 0 ? "-" : "") + magnitude, width);
}
