// Pixel tests of the 5 x 7 dot-matrix display: geometry, font, alignment and cutting.
#include "controls/dmatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pixels.h"

namespace {

using Rows = std::array<int, 7>;  // row values, bit 4 = leftmost dot

Rows glyphRows(unsigned char code) {
    Rows rows{};
    if (code >= 128) return rows;
    const std::uint64_t glyph = (std::uint64_t(Font5x7Hi[code]) << 8) | Font5x7Lo[code];
    for (int r = 0; r < 7; ++r) rows[std::size_t(r)] = int((glyph >> (35 - 5 * r)) & 0x1F);
    return rows;
}

TEST(Font5x7, GlyphsHoldTheirRows) {
    const struct {
        int code;
        Rows rows;
    } cases[] = {
        {0x00, {0x02, 0x06, 0x0E, 0x1E, 0x0E, 0x06, 0x02}},  // triangle pointing left
        {0x1E, {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x1F}},  // pound sign
        {0x20, {0, 0, 0, 0, 0, 0, 0}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'\\', {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00}},
        {'g', {0x00, 0x00, 0x0F, 0x11, 0x0F, 0x01, 0x0E}},
        {'~', {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00}},
        {0x7F, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(glyphRows(std::uint8_t(c.code)), c.rows) << c.code;
    for (int code = 0; code < 128; ++code)
        EXPECT_EQ(Font5x7Lo[std::size_t(code)] & 0x1F, 0) << "unused bits of glyph " << code;
}

struct Layout {
    int w, h, digits, horzSpace, vertSpace, thickness;
    int left, top, cellWidth, pitchX, offsetX, pitchY, offsetY;
};

TDotMatrix5x7* makeDisplay(TDotMatrix5x7& d, const Layout& l) {
    d.resize(l.w, l.h);
    d.setNumberOfDigits(l.digits);
    d.setHorzSpace(l.horzSpace);
    d.setVertSpace(l.vertSpace);
    d.setThickness(l.thickness);
    d.setOnColor(clLime);
    return &d;
}

// Reads one cell back: every dot must light exactly (t-1) x (t-1) pixels at the top-left
// of its box, in OnColor or OffColor, and leave the box's right column and bottom row alone.
Rows readCell(const QImage& image, const Layout& l, int cell, const TDotMatrix5x7& d) {
    Rows rows{};
    const int t = l.thickness;
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
            const int x = l.left + l.offsetX + l.cellWidth * cell + l.pitchX * c;
            const int y = l.top + l.offsetY + l.pitchY * r;
            const TColor dot = colourAt(image, x, y);
            EXPECT_TRUE(dot == d.OnColor() || dot == d.OffColor())
                << "cell " << cell << " dot " << r << "," << c << " at " << x << "," << y;
            for (int i = 0; i < t - 1; ++i)
                for (int j = 0; j < t - 1; ++j) EXPECT_EQ(colourAt(image, x + i, y + j), dot);
            EXPECT_EQ(colourAt(image, x + t - 1, y), d.Color()) << "right column " << x << "," << y;
            EXPECT_EQ(colourAt(image, x, y + t - 1), d.Color()) << "bottom row " << x << "," << y;
            if (dot == d.OnColor()) rows[std::size_t(r)] |= 0x10 >> c;
        }
    }
    return rows;
}

void expectShows(const QImage& image, const Layout& l, const TDotMatrix5x7& d,
                 const std::string& cells) {
    ASSERT_EQ(int(cells.size()), l.digits);
    for (int i = 0; i < l.digits; ++i)
        EXPECT_EQ(readCell(image, l, i, d), glyphRows(std::uint8_t(cells[std::size_t(i)])))
            << "cell " << i << " should show '" << cells[std::size_t(i)] << "'";
}

// The menu line, the trouble-code line, the five-cell field and the initial control.
const Layout kLayouts[] = {
    {392, 28, 20, 2, 4, 3, 7, 2, 19, 3, 1, 3, 1},
    {913, 33, 48, 1, 2, 3, 0, 1, 19, 3, 1, 4, 1},
    {185, 49, 5, 4, 2, 4, 2, 1, 37, 6, 2, 6, 3},
    {300, 36, 12, 4, 2, 4, 2, 1, 25, 4, 0, 4, 3},
};

TEST(DotMatrix, LaysOutCellsAndDotsOfEachDisplaySize) {
    const std::string text = "EOBD P0301 Ag%{}~0123456789 abcdefghijklmnopqrstuvwxyz";
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(testing::Message() << l.w << " x " << l.h);
        TDotMatrix5x7 d;
        makeDisplay(d, l);
        const std::string shown = text.substr(0, std::size_t(l.digits));
        d.setValue(shown);
        const QImage image = d.render();
        ASSERT_EQ(image.size(), QSize(l.w, l.h));
        expectShows(image, l, d, shown);
    }
}

TEST(DotMatrix, InitialControlShowsZeroInItsFirstCell) {
    TDotMatrix5x7 d;
    EXPECT_EQ(d.size(), QSize(300, 36));
    EXPECT_TRUE(d.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(d.Value(), "0");
    EXPECT_EQ(d.Thickness(), 4);
    EXPECT_EQ(d.DotMode(), dmRectangle);
    EXPECT_EQ(d.HorzSpace(), 4);
    EXPECT_EQ(d.VertSpace(), 2);
    EXPECT_EQ(d.NumberOfDigits(), 12);
    EXPECT_EQ(d.Color(), clBlack);
    EXPECT_EQ(d.OnColor(), clRed);
    EXPECT_EQ(d.OffColor(), 0x404040u);
    EXPECT_EQ(d.Alignment(), taLeftJustify);
    expectShows(d.render(), kLayouts[3], d, "0           ");
}

TEST(DotMatrix, AlignsShortTextAndCutsLongText) {
    const struct {
        const char* value;
        TAlignment alignment;
        const char* cells;
    } cases[] = {
        {"AB", taLeftJustify, "AB   "},
        {"AB", taRightJustify, "   AB"},
        {"AB", taCenter, " AB  "},
        {"ABCDEFG", taLeftJustify, "ABCDE"},
        {"ABCDEFG", taRightJustify, "ABCDE"},
        {"ABCDEFG", taCenter, "ABCDE"},
        {"", taLeftJustify, "     "},
        {"", taCenter, "     "},
        {"A\xC8"
         "B",
         taLeftJustify, "A B  "},  // code 200 has no glyph
        {"\x80\xFF", taRightJustify, "     "},
    };
    const Layout& l = kLayouts[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.value << "' alignment " << c.alignment);
        TDotMatrix5x7 d;
        makeDisplay(d, l);
        d.setAlignment(c.alignment);
        d.setValue(c.value);
        expectShows(d.render(), l, d, c.cells);
    }
}

TEST(DotMatrix, NumberOfDigitsNeverBelowOne) {
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {7, 7}};
    for (const auto& [set, stored] : cases) {
        TDotMatrix5x7 d;
        d.setNumberOfDigits(set);
        EXPECT_EQ(d.NumberOfDigits(), stored) << set;
    }
    TDotMatrix5x7 d;
    d.setNumberOfDigits(0);
    d.setValue("XYZ");
    // One cell of the full width, showing the first character.
    const Layout one{300, 36, 1, 4, 2, 4, 2, 1, 300, 59, 27, 4, 3};
    expectShows(d.render(), one, d, "X");
}

TEST(DotMatrix, CircularDotsFillTheSameBoxRounded) {
    TDotMatrix5x7 d;
    Layout l = kLayouts[2];
    makeDisplay(d, l);
    d.setThickness(6);   // pitch 6: box of 6, dot within 5 x 5
    d.setValue("\x7F");  // all dots unlit
    for (const TDotMode mode : {dmRectangle, dmCircle}) {
        d.setDotMode(mode);
        const QImage image = d.render();
        const int x = 2 + 1, y = 1 + 2;  // first dot box: offsets 1 and 2 for thickness 6
        EXPECT_EQ(colourAt(image, x + 2, y + 2), d.OffColor()) << "centre, mode " << mode;
        EXPECT_EQ(colourAt(image, x, y), mode == dmCircle ? d.Color() : d.OffColor())
            << "corner, mode " << mode;
        EXPECT_EQ(colourAt(image, x + 5, y + 2), d.Color()) << "right column, mode " << mode;
        EXPECT_EQ(colourAt(image, x + 2, y + 5), d.Color()) << "bottom row, mode " << mode;
    }
}

}  // namespace
