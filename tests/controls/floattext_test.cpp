// Number conversions of the seven-segment display's numeric mode.
#include "controls/floattext.h"

#include <gtest/gtest.h>

namespace {

// Either side of the point may be empty, as in ".5" and "5.", and the exponent letter may be of
// either case. Spaces around the number are skipped.
TEST(FloatTextParse, AcceptsOrdinaryNumbers) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0", 0},  {"3.14159", 3.14159}, {" -2.5 ", -2.5},  {"+7", 7},          {".5", 0.5},
        {"5.", 5}, {"1e3", 1000},        {"1.5E-2", 0.015}, {"-0.45e+1", -4.5}, {"   12", 12},
    };
    for (const auto& c : cases) {
        const auto v = floattext::parse(c.text);
        // Stops the test here when parsing failed, because reading *v from an empty optional is
        // undefined.
        ASSERT_TRUE(v.has_value()) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(*v, c.value) << "'" << c.text << "'";
    }
}

TEST(FloatTextParse, RejectsAnythingElse) {
    // "1e999" is well formed but too large for a double, so overflow counts as a failure and does
    // not give infinity. "\t1" fails although "   12" passes: a space may lead, a tab may not.
    for (const char* text : {"", "   ", "abc", "1,5", "1.2.3", "--1", "+-1", "1e", "1e+", "e5", ".",
                             "-", "1 2", "0x10", "inf", "nan", "12a", "1e999", "\t1"}) {
        EXPECT_FALSE(floattext::parse(text).has_value()) << "'" << text << "'";
    }
}

// 0.1 + 0.2 is 0.30000000000000004 as a double, and fifteen digits bring it back to "0.3".
// 123456789012345 just fits, while 1e15 needs a sixteenth digit and turns to exponent form.
TEST(FloatTextGeneral, ShortestFormOfFifteenDigits) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {3.14159, "3.14159"},
        {12, "12"},
        {0.45, "0.45"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e20, "-1.5E20"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {99999.9999999999999, "100000"},
    };
    for (const auto& c : cases) EXPECT_EQ(floattext::general(c.v), c.text) << c.v;
}

// Halves round away from zero, so -2.5 gives "-3". A 0 in the picture pads, while a # shows a
// digit only when there is one.
TEST(FloatTextPicture, RoundsAndPads) {
    const struct {
        double v;
        const char* picture;
        const char* text;
    } cases[] = {
        {3.14159, "0.00", "3.14"},
        {2.675, "0.00", "2.68"},  // the written decimal's half, not the binary value's
        {-2.675, "0.00", "-2.68"},
        {9.995, "0.00", "10.00"},
        {0.5, "0.", "1"},
        {-2.5, "0.", "-3"},
        {-0.001, "0.00", "0.00"},  // no minus on a zero
        {12, "000000.######", "000012"},
        {12.5, "000000.######", "000012.5"},
        {1.0 / 3, "000000.######", "000000.333333"},
        {3.14159, "0000.00", "0003.14"},
        {1234567, "0000.00", "1234567.00"},  // the integer part is never cut
        {0.5, ".00", ".50"},
        {0.004, "0.00", "0.00"},
        {0.005, "0.00", "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floattext::picture(c.v, c.picture), c.text) << c.v << " " << c.picture;
}

}  // namespace
