// An exact decimal reference for number texts, worked out in integers so that it shares
// nothing with the formatter under test: |v| = m x 2^e exactly, scaled by 10^decimals and
// rounded with halves away from zero.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

namespace exact {

using u128 = unsigned __int128;

inline std::string digitsOf(u128 n) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
        n /= 10;
    } while (n != 0);
    return s;
}

// Valid for |v| below 2^60 and decimals 0..6.
inline std::string fixed(double v, int width, int decimals) {
    assert(std::fabs(v) < 0x1p60 && decimals >= 0 && decimals <= 6);
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    e -= 53;
    u128 n = m;
    for (int i = 0; i < decimals; ++i) n *= 10;
    u128 q = 0;
    if (e >= 0) {
        q = n << e;
    } else if (-e < 127) {
        const u128 one = u128{1} << -e;
        const u128 rest = n & (one - 1);
        q = (n >> -e) + (2 * rest >= one ? 1 : 0);
    }  // else: below 2^-64 after scaling, far under one half
    std::string digits = digitsOf(q);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals + 1) - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    if (v < 0) digits.insert(0, "-");
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

}  // namespace exact
