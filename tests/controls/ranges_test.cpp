// Whatever a caller sets, the displays hold it to a range in which the pixel arithmetic
// cannot overflow and a repaint stays short (the sanitizer build checks the arithmetic of
// the extreme repaints below).
#include <gtest/gtest.h>

#include <QVariant>
#include <climits>
#include <string>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "pixels.h"

namespace {

struct Held {
    const char* property;
    int set, stored;
};

// Each pixel size: its ends, one past them, and the extremes of the type.
std::vector<Held> pixelSizes(const std::vector<const char*>& names) {
    std::vector<Held> cases;
    for (const char* name : names) {
        for (const auto& [set, stored] : {std::pair{INT_MIN, 0},
                                          {-1, 0},
                                          {0, 0},
                                          {5, 5},
                                          {kMaxLedPixels, kMaxLedPixels},
                                          {kMaxLedPixels + 1, kMaxLedPixels},
                                          {INT_MAX, kMaxLedPixels}})
            cases.push_back({name, set, stored});
    }
    return cases;
}

const std::vector<Held> kDigits = {
    {"NumberOfDigits", INT_MIN, 1},
    {"NumberOfDigits", 0, 1},
    {"NumberOfDigits", 1, 1},
    {"NumberOfDigits", 48, 48},
    {"NumberOfDigits", kMaxLedCells, kMaxLedCells},
    {"NumberOfDigits", kMaxLedCells + 1, kMaxLedCells},
    {"NumberOfDigits", INT_MAX, kMaxLedCells},
};

// Sets each case by name (through the setter, as code does), checks what is stored and
// that the control still draws a whole picture.
template <class Control>
void expectHeld(const std::vector<Held>& cases, const std::string& value) {
    for (const Held& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " set to " << c.set);
        Control control;
        control.setValue(value);
        ASSERT_TRUE(control.setProperty(c.property, c.set));
        EXPECT_EQ(control.property(c.property).toInt(), c.stored);
        const QImage image = control.render();
        EXPECT_EQ(image.size(), control.size());
    }
}

TEST(PropertyRanges, SevenSegmentHoldsSizesCountsAndDecimals) {
    std::vector<Held> cases = pixelSizes({"Thickness", "Space", "HorzSpace", "VertSpace"});
    cases.insert(cases.end(), kDigits.begin(), kDigits.end());
    for (const auto& [set, stored] : {std::pair{INT_MIN, -kMaxLedCells},
                                      {-kMaxLedCells - 1, -kMaxLedCells},
                                      {-1, -1},
                                      {2, 2},
                                      {kMaxLedCells, kMaxLedCells},
                                      {INT_MAX, kMaxLedCells}})
        cases.push_back({"NumberOfDecimals", set, stored});
    expectHeld<TSevenSegment>(cases, "-12.5");
}

TEST(PropertyRanges, DotMatrixHoldsSizesAndCounts) {
    std::vector<Held> cases = pixelSizes({"Thickness", "HorzSpace", "VertSpace"});
    cases.insert(cases.end(), kDigits.begin(), kDigits.end());
    expectHeld<TDotMatrix5x7>(cases, "P0301 misfire");
}

TEST(PropertyRanges, ValuesOutsideAnEnumerationAreIgnored) {
    TDotMatrix5x7 d;
    d.setAlignment(taCenter);
    d.setAlignment(TAlignment(3));
    d.setAlignment(TAlignment(-1));
    EXPECT_EQ(d.Alignment(), taCenter);
    d.setDotMode(dmCircle);
    d.setDotMode(TDotMode(2));
    EXPECT_EQ(d.DotMode(), dmCircle);
    TSevenSegment s;
    s.setValueType(ssAlphaNumeric);
    s.setValueType(TValueType(INT_MIN));
    EXPECT_EQ(s.ValueType(), ssAlphaNumeric);
}

// Every property at an end of its range at once, in both modes, with the sign cell and
// leading zeros: the repaint ends and fills the control.
TEST(PropertyRanges, ExtremesTogetherStillDraw) {
    for (const int size : {0, kMaxLedPixels}) {
        for (const int digits : {1, kMaxLedCells}) {
            SCOPED_TRACE(testing::Message() << "sizes " << size << " digits " << digits);
            TSevenSegment s;
            s.resize(400, 100);
            s.setThickness(size);
            s.setSpace(size);
            s.setHorzSpace(size);
            s.setVertSpace(size);
            s.setNumberOfDigits(digits);
            for (const int decimals : {-kMaxLedCells, 0, kMaxLedCells}) {
                s.setNumberOfDecimals(decimals);
                for (const bool zeros : {false, true}) {
                    s.setLeadingZeros(zeros);
                    s.setShowPlusMinus(zeros);
                    for (const char* v : {"-1.7976931348623157e308", "4.9e-324", "0"}) {
                        s.setValue(v);
                        EXPECT_EQ(s.render().size(), s.size()) << v;
                    }
                }
            }
            s.setValueType(ssAlphaNumeric);
            s.setValue(std::string(5000, ':') + "8.8.8");
            EXPECT_EQ(s.render().size(), s.size());

            TDotMatrix5x7 d;
            d.resize(400, 100);
            d.setThickness(size);
            d.setHorzSpace(size);
            d.setVertSpace(size);
            d.setNumberOfDigits(digits);
            for (const TDotMode mode : {dmCircle, dmRectangle}) {
                d.setDotMode(mode);
                EXPECT_EQ(d.render().size(), d.size());
            }
        }
    }
}

// Strokes and dots larger than their room stay in it, so their cost is bounded by the
// control's area: a dot is drawn no larger than its pitch (the neighbouring dots keep their
// gap), and a digit stays inside its own cell.
TEST(PropertyRanges, OversizedDotsAndStrokesStayInTheirRoom) {
    TDotMatrix5x7 d;
    d.resize(185, 49);
    d.setNumberOfDigits(5);
    d.setHorzSpace(4);
    d.setVertSpace(2);
    d.setThickness(kMaxLedPixels);
    d.setValue("");
    const QImage dots = d.render();
    // Pitch 6: the first dot box starts at (3, 3) and paints 5 x 5 pixels.
    EXPECT_EQ(colourAt(dots, 3, 3), d.OffColor());
    EXPECT_EQ(colourAt(dots, 7, 7), d.OffColor());
    EXPECT_EQ(colourAt(dots, 8, 5), d.Color()) << "gap to the next dot";
    EXPECT_EQ(colourAt(dots, 5, 8), d.Color()) << "gap to the dot below";

    TSevenSegment s;
    s.resize(145, 49);
    s.setNumberOfDigits(4);
    s.setValueType(ssAlphaNumeric);
    s.setShowDecimalPoint(false);
    s.setThickness(kMaxLedPixels);
    s.setValue("8888");
    const QImage digits = s.render();
    // The first digit runs from 4 to 32 in x and 3 to 46 in y.
    EXPECT_EQ(colourAt(digits, 3, 24), s.Color()) << "left of the first digit";
    EXPECT_EQ(colourAt(digits, 18, 2), s.Color()) << "above it";
    EXPECT_EQ(colourAt(digits, 33, 24), s.Color()) << "between the first two digits";
    EXPECT_EQ(colourAt(digits, 18, 24), s.OnColor()) << "inside it";
}

// A very long Value costs no more than the part of it that can be seen.
TEST(PropertyRanges, LongValuesDrawAsTheirVisiblePart) {
    const std::string longText = std::string(1 << 20, '7') + "12:3.45";
    TSevenSegment s;
    s.setValueType(ssAlphaNumeric);
    s.setValue(longText);
    const QImage whole = s.render();
    s.setValue(longText.substr(longText.size() - kMaxShownText));
    EXPECT_EQ(whole, s.render());

    TDotMatrix5x7 d;
    d.setAlignment(taRightJustify);
    d.setValue(longText);
    const QImage matrix = d.render();
    d.setValue(longText.substr(0, std::size_t(d.NumberOfDigits())));
    EXPECT_EQ(matrix, d.render());
}

}  // namespace
