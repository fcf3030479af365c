#include "diag/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "diag/exact_decimal.h"

namespace {

struct FixedCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

// Worked examples of the format, and the cases that tell half-away-from-zero from the C
// library's half-to-even and from rounding the nearest decimal instead of the exact value.
const FixedCase fixedCases[] = {
    {12.5, 3, 0, " 13"},         {-87.5, 3, 0, "-88"},
    {0.25, 4, 1, " 0.3"},        {0.15, 4, 1, " 0.1"},
    {0.45, 4, 3, "0.450"},       {16383.75, 4, 0, "16384"},
    {2600, 4, 0, "2600"},        {0, 4, 0, "   0"},
    {1.06, 4, 2, "1.06"},        {0, 4, 2, "0.00"},
    {10.0, 4, 2, "10.00"},       {0.5, 2, 0, " 1"},
    {-0.5, 2, 0, "-1"},          {2.5, 1, 0, "3"},
    {-2.5, 4, 0, "  -3"},        {0.125, 1, 2, "0.13"},
    {0.375, 1, 2, "0.38"},       {1.005, 1, 2, "1.00"},
    {2.675, 1, 2, "2.67"},       {9.995, 1, 2, "9.99"},
    {9.5, 1, 0, "10"},           {99.96, 4, 1, "100.0"},
    {999999.5, 2, 0, "1000000"}, {1e20, 0, 0, "100000000000000000000"},
    {-40, 4, 0, " -40"},         {123.456, 0, 1, "123.5"},
    {1.275, 4, 3, "1.275"},      {0.1, 10, 1, "       0.1"},
    {-1e-3, 3, 1, "-0.0"},       {5e-324, 1, 3, "0.000"},
};

TEST(FormatFixed, MatchesWorkedExamples) {
    for (const FixedCase& c : fixedCases)
        EXPECT_EQ(formatFixed(c.value, c.width, c.decimals), c.text)
            << c.value << " as " << c.width << ":" << c.decimals;
}

TEST(FormatFixed, ReferenceAgreesWithWorkedExamples) {
    for (const FixedCase& c : fixedCases) {
        if (std::fabs(c.value) >= 0x1p60) continue;
        EXPECT_EQ(exact::fixed(c.value, c.width, c.decimals), c.text) << c.value;
    }
}

// Random doubles over many binary magnitudes, both signs, 0 to 4 decimals.
TEST(FormatFixed, AgreesWithExactReferenceOnRandomDoubles) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mantissa(0.5, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_int_distribution<int> decimals(0, 4);
    for (int i = 0; i < 50000; ++i) {
        const double v = std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? -1 : 1);
        const int d = decimals(rng);
        ASSERT_EQ(formatFixed(v, 4, d), exact::fixed(v, 4, d)) << v << " with " << d;
    }
}

// Short dyadic fractions land exactly on decimal halves (x.5, x.25, x.125, ...), where
// rounding to even and rounding away from zero part.
TEST(FormatFixed, AgreesWithExactReferenceOnExactTies) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::int64_t> numerator(-2000000, 2000000);
    for (int i = 0; i < 20000; ++i) {
        const double v = std::ldexp(static_cast<double>(numerator(rng)), -(i % 8));
        for (int d = 0; d <= 4; ++d)
            ASSERT_EQ(formatFixed(v, 3, d), exact::fixed(v, 3, d)) << v << " with " << d;
    }
}

TEST(FormatFixed, WidthIsAMinimumAndNegativeDecimalsCountAsNone) {
    EXPECT_EQ(formatFixed(12345.678, 2, 1), "12345.7");
    EXPECT_EQ(formatFixed(7, -3, 0), "7");
    EXPECT_EQ(formatFixed(7.6, 3, -1), "  8");
}

}  // namespace
