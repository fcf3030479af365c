#include "floattext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace floattext {

namespace {

constexpr int kSignificantDigits = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Advances over a run of digits; returns how many there were.
int skipDigits(const std::string& s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return int(i - start);
}

// True when s is [sign] digits [point [digits]] | [sign] point digits, then an optional
// exponent, with nothing else.
bool isNumberSyntax(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    int mantissaDigits = skipDigits(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissaDigits += skipDigits(s, i);
    }
    if (mantissaDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (skipDigits(s, i) == 0) return false;
    }
    return i == s.size();
}

std::string trimBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The magnitude of a number as decimal digits: value = 0.d1 d2 d3 ... x 10^pointPos.
struct Decimal {
    std::string digits;  // '0'..'9'
    int pointPos = 0;    // digits before the decimal point
};

// The 15 significant digits the display works with, so that a value such as 2.675
// (stored a hair below) still rounds as the decimal it was written as.
Decimal toDecimal(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                   std::chars_format::scientific, kSignificantDigits - 1);
    Decimal d;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (isDigit(*p)) d.digits.push_back(*p);
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    d.pointPos = exponent + 1;
    return d;
}

bool allZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

void dropTrailingZeros(std::string& digits) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string exponentForm(const Decimal& d) {
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    return s + "E" + std::to_string(d.pointPos - 1);
}

std::string fixedForm(const Decimal& d) {
    const int n = int(d.digits.size());
    if (d.pointPos <= 0) return "0." + std::string(std::size_t(-d.pointPos), '0') + d.digits;
    std::string s;
    for (int i = 0; i < d.pointPos; ++i) s += i < n ? d.digits[std::size_t(i)] : '0';
    if (n > d.pointPos) s += "." + d.digits.substr(std::size_t(d.pointPos));
    return s;
}

// Rounds to `decimals` places, exact halves away from zero (the digits are a
// magnitude), and returns the integer and fraction digits.
void roundTo(Decimal d, int decimals, std::string& integer, std::string& fraction) {
    if (d.pointPos < 1) {
        d.digits.insert(d.digits.begin(), std::size_t(1 - d.pointPos), '0');
        d.pointPos = 1;
    }
    const std::size_t kept = std::size_t(d.pointPos + decimals);
    const bool roundUp = kept < d.digits.size() && d.digits[kept] >= '5';
    d.digits.resize(kept, '0');
    if (roundUp) {
        std::size_t i = kept;
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        } else {
            ++d.digits[i - 1];
        }
    }
    integer = d.digits.substr(0, std::size_t(d.pointPos));
    fraction = d.digits.substr(std::size_t(d.pointPos));
}

struct Picture {
    int integerMin = 0;   // integer digits always shown
    int decimalsMin = 0;  // decimals always shown
    int decimalsMax = 0;  // decimals shown at most
};

Picture readPicture(const std::string& pic) {
    Picture p;
    const auto point = pic.find('.');
    const std::string before = pic.substr(0, point);
    const auto firstZero = before.find('0');
    if (firstZero != std::string::npos) p.integerMin = int(before.size() - firstZero);
    if (point == std::string::npos) return p;
    for (std::size_t i = point + 1; i < pic.size(); ++i) {
        if (pic[i] != '0' && pic[i] != '#') continue;
        ++p.decimalsMax;
        if (pic[i] == '0') p.decimalsMin = p.decimalsMax;
    }
    return p;
}

}  // namespace

std::optional<double> parse(const std::string& text) {
    std::string s = trimBlanks(text);
    if (!isNumberSyntax(s)) return std::nullopt;
    if (s[0] == '+') s.erase(0, 1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string general(double v) {
    if (v == 0) return "0";
    Decimal d = toDecimal(v);
    dropTrailingZeros(d.digits);
    const bool fixed = d.pointPos <= kSignificantDigits && d.pointPos >= -4;
    return (v < 0 ? "-" : "") + (fixed ? fixedForm(d) : exponentForm(d));
}

std::string picture(double v, const std::string& pic) {
    const Picture p = readPicture(pic);
    std::string integer, fraction;
    roundTo(toDecimal(v), p.decimalsMax, integer, fraction);
    const bool zero = allZero(integer) && allZero(fraction);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (int(integer.size()) < p.integerMin)
        integer.insert(0, std::size_t(p.integerMin) - integer.size(), '0');
    while (int(fraction.size()) > p.decimalsMin && fraction.back() == '0') fraction.pop_back();
    std::string s = (v < 0 && !zero ? "-" : "") + integer;
    if (!fraction.empty()) s += "." + fraction;
    return s;
}

}  // namespace floattext
