// On a scaled desktop the displays draw at the device's resolution: segment ends and dots
// are shapes of device pixels, not a picture of the control's pixels stretched.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "pixels.h"

namespace {

const double kRatios[] = {1.5, 2.0};

// The leftmost and rightmost pixel of the colour in row y between x0 and x1; -1 when none.
std::pair<int, int> span(const QImage& image, int y, int x0, int x1, TColor colour) {
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x) {
        if (colourAt(image, x, y) != colour) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

TEST(DeviceScale, PictureHasTheControlSizeInDevicePixels) {
    TSevenSegment s;
    s.resize(145, 49);
    for (const auto& [ratio, w, h] :
         {std::tuple{1.0, 145, 49}, {1.25, 182, 62}, {1.5, 218, 74}, {2.0, 290, 98}}) {
        const QImage image = s.renderAt(ratio);
        EXPECT_EQ(image.size(), QSize(w, h)) << ratio;
        EXPECT_EQ(image.devicePixelRatio(), ratio);
    }
}

// Segment a of a lit 7 (a, b, c lit; f unlit): its left end is a 45-degree edge that
// moves one device pixel per device row, as thick as the scaled stroke, and each row is
// one solid run up to the middle of the digit.
TEST(DeviceScale, SegmentEndIsOneDevicePixelPerRow) {
    for (const double ratio : kRatios) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        TSevenSegment s;
        s.resize(145, 49);
        s.setNumberOfDigits(4);
        s.setValueType(ssAlphaNumeric);
        s.setValue("7   ");
        const QImage image = s.renderAt(ratio);
        const ledcanvas::DeviceScale d(ratio);
        const int middle = d.px(18);  // the digit of the first cell runs from 4 to 32
        std::vector<int> lefts;
        for (int y = 0; y < d.px(24); ++y) {
            const auto [first, last] = span(image, y, 0, middle, s.OnColor());
            if (first < 0) continue;
            EXPECT_EQ(last, middle) << "row " << y << " reaches the middle";
            for (int x = first; x <= middle; ++x)
                ASSERT_EQ(colourAt(image, x, y), s.OnColor()) << "hole at " << x << "," << y;
            lefts.push_back(first);
        }
        EXPECT_EQ(int(lefts.size()), d.px(5)) << "rows of a stroke of 5";
        for (std::size_t i = 1; i < lefts.size(); ++i)
            EXPECT_EQ(lefts[i] - lefts[i - 1], 1) << "step into row " << i;
    }
}

// A round dot at device resolution: one solid run per row, rows without gaps, about as
// high as it is wide, round at top and bottom (a stretched dot repeats its first and last
// rows), and unlike the ratio-1 picture stretched to the same size.
TEST(DeviceScale, RoundDotIsDrawnAtDeviceResolution) {
    for (const double ratio : kRatios) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        TDotMatrix5x7 d;
        d.resize(185, 49);
        d.setNumberOfDigits(5);
        d.setHorzSpace(4);
        d.setVertSpace(2);
        d.setThickness(6);
        d.setDotMode(dmCircle);
        d.setValue("");  // every dot unlit
        const QImage image = d.renderAt(ratio);
        // The first dot's box: left 2 + 1, top 1 + 2, 6 x 6 (dot 5 x 5 at ratio 1).
        const ledcanvas::DeviceScale scale(ratio);
        const int x0 = scale.px(3), y0 = scale.px(3), size = scale.px(6) - scale.gap();
        std::vector<int> widths;
        for (int y = y0 - 1; y <= y0 + size; ++y) {
            const auto [first, last] = span(image, y, x0 - 1, x0 + size, d.OffColor());
            if (first < 0) continue;
            for (int x = first; x <= last; ++x)
                ASSERT_EQ(colourAt(image, x, y), d.OffColor()) << "hole at " << x << "," << y;
            widths.push_back(last - first + 1);
        }
        // The platform's aliased ellipse of a box leaves out one row more than the box.
        ASSERT_GE(int(widths.size()), size - 1) << "as high as the dot";
        ASSERT_LE(int(widths.size()), size);
        EXPECT_EQ(*std::max_element(widths.begin(), widths.end()), size) << "as wide";
        EXPECT_LT(widths[0], widths[1]) << "first row not repeated";
        EXPECT_LT(widths[widths.size() - 1], widths[widths.size() - 2]) << "last row";

        const QImage stretched =
            d.render().scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRect dot(x0, y0, size, size);
        EXPECT_NE(image.copy(dot), stretched.copy(dot)) << "not a stretched picture";
    }
}

// Square dots keep one size and one pitch within a cell at 125 %, 150 % and 200 %: every
// horizontal and vertical run of a dot's colour in the menu line has the same length.
TEST(DeviceScale, SquareDotsAllOfOneSize) {
    for (const double ratio : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        TDotMatrix5x7 d;
        d.resize(392, 28);
        d.setNumberOfDigits(20);
        d.setHorzSpace(2);
        d.setVertSpace(4);
        d.setThickness(3);
        d.setValue("");
        const QImage image = d.renderAt(ratio);
        const ledcanvas::DeviceScale scale(ratio);
        const int dot = scale.px(3) - scale.gap();
        std::set<int> runs;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x <= image.width(); ++x) {
                if (colourAt(image, x, y) == d.OffColor()) {
                    ++run;
                } else if (run > 0) {
                    runs.insert(run);
                    run = 0;
                }
            }
        }
        for (int x = 0; x < image.width(); ++x) {
            int run = 0;
            for (int y = 0; y <= image.height(); ++y) {
                if (colourAt(image, x, y) == d.OffColor()) {
                    ++run;
                } else if (run > 0) {
                    runs.insert(run);
                    run = 0;
                }
            }
        }
        EXPECT_EQ(runs, std::set<int>{dot});
    }
}

}  // namespace
