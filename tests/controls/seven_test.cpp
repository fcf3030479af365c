// Pixel tests of the seven-segment display: segments, marks, text and numeric modes.
#include "controls/Seven.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pixels.h"

namespace {

// Where a row of digit cells lies in the image (Thickness 5, Space 2, HorzSpace 8).
struct Row {
    // In pixels. The right and bottom edges are exclusive: with top 3 and bottom 46 the last row
    // of a digit is 45, and a cell ends where left() of the next one begins.
    int firstLeft, cellWidth, top, bottom;
    int left(int cell) const { return firstLeft + cellWidth * cell; }
};

// The live-data panel: 145 x 49, four cells, text mode.
const Row kPanel{0, 36, 3, 46};

// Thickness, Space, HorzSpace and VertSpace keep their initial values, on which kPanel rests: 145
// / 4 gives cells 36 wide, and the 49 rows less VertSpace 6 leave 43, from 3 to 46.
void makePanel(TSevenSegment& s) {
    s.resize(145, 49);
    s.setNumberOfDigits(4);
    s.setValueType(ssAlphaNumeric);
}

// Samples the inside of each of the seven segments and rebuilds the cell's pattern;
// every segment must be lit or unlit, nothing else.
int readDigit(const QImage& image, const Row& row, int cell, const TSevenSegment& s) {
    // The 4 is half of HorzSpace 8, the gap between digits split over both sides of a cell. A test
    // that changes HorzSpace can't read its digits with this function.
    const int L = row.left(cell) + 4, R = row.left(cell) + row.cellWidth - 4;
    const int T = row.top, B = row.bottom, M = (T + B) / 2, cx = (L + R) / 2;
    // In the order a to g, so that index i is bit i of the pattern. For cell 0 of kPanel, L is 4,
    // R 32, M 24 and cx 18, which puts a at (18, 5), b at (30, 13) and g at (18, 24).
    const QPoint inside[7] = {{cx, T + 2}, {R - 2, (T + M) / 2}, {R - 2, (M + B) / 2},
                              {cx, B - 3}, {L + 2, (M + B) / 2}, {L + 2, (T + M) / 2},
                              {cx, M}};
    int pattern = 0;
    for (int i = 0; i < 7; ++i) {
        const TColor c = colourAt(image, inside[i].x(), inside[i].y());
        // A third colour fails the test here but doesn't stop it; the segment then counts as unlit
        // in the returned pattern.
        EXPECT_TRUE(c == s.OnColor() || c == s.OffColor())
            << "cell " << cell << " segment " << char('a' + i);
        if (c == s.OnColor()) pattern |= 1 << i;
    }
    return pattern;
}

void expectDigits(const QImage& image, const Row& row, const TSevenSegment& s,
                  const std::vector<int>& codes) {
    // Compares patterns, not codes, so characters drawn alike pass for each other, such as 5 and S
    // or 2 and Z. Only as many cells as there are codes are read, from the left.
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(readDigit(image, row, int(i), s), SegmentPatterns[std::size_t(codes[i])])
            << "cell " << i << " should show code " << codes[i];
}

// The colour of the decimal point on the boundary left of the given cell.
TColor pointAt(const QImage& image, const Row& row, int boundary) {
    // The mark straddles the boundary, so one pixel to its left is inside it: boundary 1 of kPanel
    // is x = 36 and the sample is (35, 42), within the box 34..37 by 41..44.
    return colourAt(image, row.left(boundary) - 1, row.bottom - 4);
}

// The set lit holds boundary numbers. Boundary b is the right edge of cell b - 1, so boundary 4 of
// the panel is the place of a point after the last digit. The caller gives the unlit colour
// because it differs between text and numeric mode.
void expectPoints(const QImage& image, const Row& row, const TSevenSegment& s, int cells,
                  const std::set<int>& lit, TColor unlit) {
    for (int b = 1; b <= cells; ++b)
        EXPECT_EQ(pointAt(image, row, b), lit.count(b) ? s.OnColor() : unlit) << "boundary " << b;
}

// These follow the digits 0..9 and the letters 10..35 in SegmentPatterns. The codes after them, 38
// for the point and 39 for the colon, are marks between cells and never expected in a cell.
constexpr int kBlank = 36, kMinus = 37;

TEST(SevenSegment, CharToSegmentCodeFoldsOnlyTheLetters) {
    // The characters next to the letter ranges ('@', '[', '`', '{') catch a range check that is
    // off by one. The two bytes above 0x7F are negative where char is signed and must still give a
    // blank.
    const std::pair<char, int> cases[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'a', 10},  {'Z', 35},        {'z', 35},
        {'-', 37}, {'.', 38}, {':', 39}, {' ', 36},  {'+', 36},        {'@', 36},
        {'[', 36}, {'`', 36}, {'{', 36}, {'\0', 36}, {char(0xE9), 36}, {char(0xC1), 36},
    };
    for (const auto& [ch, code] : cases)
        EXPECT_EQ(TCustomSevenSegment::CharToSegmentCode(ch), code) << int(ch);
}

// The pixel tests read cells back against SegmentPatterns, so the table itself is pinned
// here by the segments each code lights, named a (top) to g (middle).
TEST(SevenSegment, EachCodeLightsItsNamedSegments) {
    const char* const lit[38] = {
        "abcdef", "bc",     "abdeg", "abcdg",   "bcfg",                    // 0..4
        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg",                  // 5..9
        "abcefg", "cdefg",  "adef",  "bcdeg",   "adefg",  "aefg",          // A..F
        "acdefg", "cefg",   "bc",    "bcd",     "bcefg",  "def",   "ceg",  // G..M
        "ceg",    "cdeg",   "abefg", "abcfg",   "eg",     "acdfg", "efg",  // N..T
        "bcdef",  "bcdef",  "bcdef", "bcefg",   "bcdfg",  "abdeg",         // U..Z
        "",       "g",                                                     // blank, minus
    };
    for (int code = 0; code < 38; ++code) {
        int pattern = 0;
        // Letter 'a' becomes bit 0 and 'g' bit 6, as in readDigit: "bc" gives 2 + 4 = 6.
        for (const char* s = lit[code]; *s; ++s) pattern |= 1 << (*s - 'a');
        EXPECT_EQ(SegmentPatterns[std::size_t(code)], pattern) << "code " << code;
    }
}

TEST(SevenSegment, PanelDigitHasItsSegmentCorners) {
    TSevenSegment s;
    makePanel(s);
    // An 8 lights all seven segments, so any background pixel found within the digit is a real gap
    // and not an unlit segment.
    s.setValue("8888");
    const QImage image = s.render();
    ASSERT_EQ(image.size(), QSize(145, 49));
    const TColor on = s.OnColor(), bg = s.Color();
    // All points lie in cell 0, mostly in pairs on either side of an edge: stroke a fills rows 3
    // to 7, so row 7 is lit and row 8 is background.
    const struct {
        int x, y;
        TColor colour;
        const char* where;
    } cases[] = {
        {18, 3, on, "a, top edge"},
        {18, 7, on, "a, last row"},
        {18, 8, bg, "below a"},
        {11, 7, on, "a, inner corner"},
        {5, 3, bg, "gap left of a"},
        {31, 6, on, "b, top end"},
        {31, 21, on, "b, bottom end"},
        {31, 23, bg, "gap between b and c"},
        {26, 15, bg, "inside of b"},
        {7, 24, on, "g, left point"},
        {28, 24, on, "g, right point"},
        {5, 24, bg, "gap between f and e"},
        {18, 21, bg, "above g"},
        {18, 27, bg, "below g"},
        {18, 45, on, "d, bottom row"},
        {18, 46, bg, "below the cell"},
        {33, 24, bg, "right of the digit"},
        {3, 24, bg, "left of the digit"},
    };
    for (const auto& c : cases) EXPECT_EQ(colourAt(image, c.x, c.y), c.colour) << c.where;
}

// Points take no cell of their own. In "1.5.7" the three digits fill cells 1 to 3, and the points
// light the right edges of cells 1 and 2, boundaries 2 and 3. Text that is too long loses its left
// end.
TEST(SevenSegment, PanelShowsTextRightAligned) {
    const struct {
        const char* value;
        std::vector<int> codes;
        std::set<int> litPoints;
    } cases[] = {
        {" 12", {kBlank, kBlank, 1, 2}, {}},
        {"  12", {kBlank, kBlank, 1, 2}, {}},
        {"0.450", {0, 4, 5, 0}, {1}},
        {"----", {kMinus, kMinus, kMinus, kMinus}, {}},
        {"12345", {2, 3, 4, 5}, {}},
        {"12.", {kBlank, kBlank, 1, 2}, {4}},
        {"ab", {kBlank, kBlank, 10, 11}, {}},
        {"\xE9", {kBlank, kBlank, kBlank, kBlank}, {}},
        {"", {kBlank, kBlank, kBlank, kBlank}, {}},
        {"1.5.7", {kBlank, 1, 5, 7}, {2, 3}},
        {"9.87654", {7, 6, 5, 4}, {}},  // five characters after the point: it is cut off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.value << "'");
        TSevenSegment s;
        makePanel(s);
        s.setValue(c.value);
        const QImage image = s.render();
        expectDigits(image, kPanel, s, c.codes);
        expectPoints(image, kPanel, s, 4, c.litPoints, s.Color());  // unlit points invisible
    }
}

TEST(SevenSegment, PointAndColonBoxes) {
    TSevenSegment s;
    makePanel(s);
    s.setValue("0.450");
    QImage image = s.render();
    // The scan reaches past the box, so a mark drawn too large fails as well as one that is
    // missing or shifted.
    for (int x = 33; x <= 38; ++x) {
        for (int y = 41; y <= 45; ++y) {
            const bool inBox = x >= 34 && x <= 37 && y <= 44;
            EXPECT_EQ(colourAt(image, x, y), inBox ? s.OnColor() : s.Color()) << x << "," << y;
        }
    }

    s.setValue("1:30");
    image = s.render();
    expectDigits(image, kPanel, s, {kBlank, 1, 3, 0});
    // The colon belongs to the 1 in cell 1 and sits on boundary 2, x = 72: two boxes of 4 by 4
    // pixels, one above the other, with background between them.
    for (int x = 69; x <= 74; ++x) {
        for (int y = 13; y <= 31; ++y) {
            const bool inBox = x >= 70 && x <= 73 && ((y >= 14 && y <= 17) || (y >= 27 && y <= 30));
            EXPECT_EQ(colourAt(image, x, y), inBox ? s.OnColor() : s.Color()) << x << "," << y;
        }
    }
}

TEST(SevenSegment, PointMarkNeedsRoomBetweenTheDigits) {
    const struct {
        bool showDecimalPoint;
        int horzSpace;
        bool drawn;
    } cases[] = {
        {true, 8, true},
        {false, 8, false},
        {true, 6, true},
        {true, 5, false},  // no wider than a segment's stroke: there is no gap to put it in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ShowDecimalPoint " << c.showDecimalPoint << " HorzSpace " << c.horzSpace);
        TSevenSegment s;
        makePanel(s);
        s.setShowDecimalPoint(c.showDecimalPoint);
        // The cell width doesn't depend on HorzSpace, so kPanel still locates the points. The
        // limit is Thickness 5: a gap of 6 shows the mark, a gap of 5 doesn't.
        s.setHorzSpace(c.horzSpace);
        s.setValue("0.450");
        expectPoints(s.render(), kPanel, s, 4, c.drawn ? std::set<int>{1} : std::set<int>{},
                     s.Color());
    }
}

TEST(SevenSegment, NumericPropertiesLeaveTextAlone) {
    TSevenSegment s;
    makePanel(s);
    // In numeric mode each of these three would change the picture of "-2.5": a sign cell, zeros
    // on the left, a second decimal.
    s.setShowPlusMinus(true);
    s.setLeadingZeros(true);
    s.setNumberOfDecimals(2);
    s.setValue("-2.5");
    const QImage image = s.render();
    expectDigits(image, kPanel, s, {kBlank, kMinus, 2, 5});  // no sign cell, no formatting
    expectPoints(image, kPanel, s, 4, {3}, s.Color());
}

// A numeric display with six cells at the initial size 200 x 50.
const Row kNumeric{1, 33, 3, 47};
// 200 / 7 gives cells of 28 and leaves 4 pixels, 2 on each side. The row starts after the sign
// cell, so cell 0 is the first digit and boundaries count from there.
const Row kSigned{2 + 28, 28, 3, 47};  // seven cells; the first is the sign cell

struct NumericCase {
    const char* value;
    // 0 keeps the decimals the value has instead of rounding them away: "-2.5" still shows 2.5.
    int decimals;
    // With plusMinus the minus moves to the sign cell and its digit cell goes blank.
    bool leadingZeros, plusMinus;
    std::vector<int> codes;
    std::set<int> litPoints;
};

TEST(SevenSegment, NumericModeFormatsTheNumber) {
    // The last case rounds to zero and must lose its minus: "-0.001" with two decimals reads 0.00,
    // with the point at boundary 4.
    const NumericCase cases[] = {
        {"3.14159", 2, false, false, {kBlank, kBlank, kBlank, 3, 1, 4}, {4}},
        {"-2.5", 0, false, false, {kBlank, kBlank, kBlank, kMinus, 2, 5}, {5}},
        {"-2.5", 0, false, true, {kBlank, kBlank, kBlank, kBlank, 2, 5}, {5}},
        {"12", 0, true, false, {0, 0, 0, 0, 1, 2}, {}},
        {"12.5", 0, true, false, {0, 0, 0, 1, 2, 5}, {5}},  // "000012.5": leftmost zero cut
        {"3.14159", 2, true, false, {0, 0, 0, 3, 1, 4}, {4}},
        {" 7 ", 0, false, false, {kBlank, kBlank, kBlank, kBlank, kBlank, 7}, {}},
        {"0.45", 0, false, false, {kBlank, kBlank, kBlank, 0, 4, 5}, {4}},
        {"1e20", 0, false, false, {kBlank, kBlank, 1, 14, 2, 0}, {}},  // "1E20"
        {"-0.001", 2, false, false, {kBlank, kBlank, kBlank, 0, 0, 0}, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.value << "' decimals " << c.decimals
                                        << (c.leadingZeros ? " leading zeros" : "")
                                        << (c.plusMinus ? " sign cell" : ""));
        TSevenSegment s;
        s.setValue(c.value);
        // The formatting properties are set after the value, so the picture must follow settings
        // made later than setValue().
        s.setNumberOfDecimals(c.decimals);
        s.setLeadingZeros(c.leadingZeros);
        s.setShowPlusMinus(c.plusMinus);
        const QImage image = s.render();
        // A null image is how render() reports a value it can't read, and it has no pixels to
        // sample. ASSERT leaves the whole test, not just this case.
        ASSERT_FALSE(image.isNull());
        const Row& row = c.plusMinus ? kSigned : kNumeric;
        expectDigits(image, row, s, c.codes);
        // In numeric mode every boundary between digit cells shows a point, lit or unlit.
        expectPoints(image, row, s, 5, c.litPoints, s.OffColor());
    }
}

TEST(SevenSegment, SignCellLightsPlusOrMinus) {
    for (const char* value : {"-2.5", "2.5", "0"}) {
        SCOPED_TRACE(value);
        // Zero has no minus in its text and is expected to light the plus.
        const bool negative = value[0] == '-';
        TSevenSegment s;
        s.setShowPlusMinus(true);
        s.setValue(value);
        const QImage image = s.render();
        // Cell 2..30, top 3: z = 28, centre (16, 17), half thickness 2.
        const TColor plus = negative ? s.OffColor() : s.OnColor();
        // Both marks are always drawn, and the one that doesn't apply shows in OffColor rather
        // than vanishing into the background.
        const TColor minus = negative ? s.OnColor() : s.OffColor();
        EXPECT_EQ(colourAt(image, 15, 4), plus) << "plus, vertical bar";
        EXPECT_EQ(colourAt(image, 3, 16), plus) << "plus, horizontal bar";
        EXPECT_EQ(colourAt(image, 28, 17), plus) << "plus, right end";
        EXPECT_EQ(colourAt(image, 29, 17), s.Color()) << "right of the plus";
        // In the row of the vertical bar's top and the column of the horizontal bar's left end, so
        // outside both; a filled square would fail here.
        EXPECT_EQ(colourAt(image, 3, 4), s.Color()) << "corner of the plus";
        EXPECT_EQ(colourAt(image, 10, 44), minus) << "minus bar";
        EXPECT_EQ(colourAt(image, 10, 46), s.Color()) << "below the minus bar";
    }
}

TEST(SevenSegment, InvalidNumberAbandonsTheRepaint) {
    std::vector<std::string> reports;
    // The handler is shared by all displays and refers to the local vector, so it has to be
    // replaced before this test returns.
    setSevenSegmentErrorReport([&](const std::string& m) { reports.push_back(m); });
    TSevenSegment s;
    for (const char* value : {"abc", "", "1,5"}) {
        s.setValue(value);
        EXPECT_TRUE(s.render().isNull()) << value;
    }
    // The value is still "1,5", which numeric mode has just refused.
    s.setValueType(ssAlphaNumeric);
    EXPECT_FALSE(s.render().isNull()) << "text mode accepts any text";
    setSevenSegmentErrorReport([](const std::string&) {});
    // Exactly three entries: one for each failed render, none from setValue() and none from text
    // mode.
    EXPECT_EQ(reports, (std::vector<std::string>{"'abc' is not a valid floating point value",
                                                 "'' is not a valid floating point value",
                                                 "'1,5' is not a valid floating point value"}));
}

TEST(SevenSegment, InitialPropertiesAndDigitsNeverBelowOne) {
    TSevenSegment s;
    EXPECT_EQ(s.size(), QSize(200, 50));
    EXPECT_TRUE(s.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(s.Value(), "0");
    EXPECT_EQ(s.Thickness(), 5);
    EXPECT_EQ(s.Space(), 2);
    EXPECT_EQ(s.HorzSpace(), 8);
    EXPECT_EQ(s.VertSpace(), 6);
    EXPECT_EQ(s.Color(), clBlack);
    EXPECT_EQ(s.OnColor(), clRed);
    EXPECT_EQ(s.OffColor(), 0x404040u);
    EXPECT_EQ(s.NumberOfDigits(), 6);
    EXPECT_EQ(s.NumberOfDecimals(), 0);
    EXPECT_TRUE(s.ShowDecimalPoint());
    EXPECT_FALSE(s.ShowPlusMinus());
    EXPECT_FALSE(s.LeadingZeros());
    EXPECT_EQ(s.ValueType(), ssNumeric);
    expectDigits(s.render(), kNumeric, s, {kBlank, kBlank, kBlank, kBlank, kBlank, 0});

    // The same display takes the three values in turn; counts below one are stored as 1, and 3
    // shows that valid counts pass unchanged.
    for (const auto& [set, stored] : {std::pair{0, 1}, {-5, 1}, {3, 3}}) {
        s.setNumberOfDigits(set);
        EXPECT_EQ(s.NumberOfDigits(), stored) << set;
    }
}

}  // namespace
