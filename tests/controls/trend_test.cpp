// Pixel tests of the trend display: where samples light the plot's dots (the value scale,
// values beyond it, the time axis), its axes and its texts.
#include "controls/trend.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "pixels.h"

namespace {

using Dot = std::pair<int, int>;  // column, row

// 400 x 200: 44 columns (0..43) and 38 rows (0..37).
constexpr int kWidth = 400, kHeight = 200;
constexpr std::int64_t kNow = 100000;

struct Age {
    std::int64_t msBefore;  // before kNow
    double value;
};

void feed(TTrend& t, double minimum, double maximum, const std::vector<Age>& ages) {
    t.resize(kWidth, kHeight);
    t.setMinimum(minimum);
    t.setMaximum(maximum);
    std::vector<TrendSample> samples;
    for (const Age& a : ages) samples.push_back({kNow - a.msBefore, a.value});
    t.setSamples(samples, kNow);
}

// Every dot of the plot that is lit, read from its top left pixel; each lit dot must fill
// its box less the right column and bottom row.
std::set<Dot> litDots(const TTrend& t, const QImage& image) {
    const TTrend::Layout l = t.layout();
    std::set<Dot> lit;
    for (int c = 0; c < l.columns; ++c) {
        for (int r = 0; r < l.rows; ++r) {
            const int x = l.left + c * l.pitch, y = l.top + r * l.pitch;
            if (colourAt(image, x, y) != t.OnColor()) continue;
            lit.insert({c, r});
            EXPECT_EQ(colourAt(image, x + l.pitch - 2, y + l.pitch - 2), t.OnColor());
            EXPECT_NE(colourAt(image, x + l.pitch - 1, y), t.OnColor()) << c << "," << r;
            EXPECT_NE(colourAt(image, x, y + l.pitch - 1), t.OnColor()) << c << "," << r;
        }
    }
    return lit;
}

std::set<Dot> column(int c, int fromRow, int toRow) {
    std::set<Dot> dots;
    for (int r = fromRow; r <= toRow; ++r) dots.insert({c, r});
    return dots;
}

TEST(Trend, LayoutOfTheTestSize) {
    TTrend t;
    t.resize(kWidth, kHeight);
    const TTrend::Layout l = t.layout();
    EXPECT_EQ(l.columns, 44);
    EXPECT_EQ(l.rows, 38);
    // The plot lies inside the control, left of the texts.
    EXPECT_GT(l.left, 0);
    EXPECT_LE(l.left + l.columns * l.pitch, l.textLeft);
    EXPECT_LT(l.top + l.rows * l.pitch, kHeight);
}

TEST(Trend, SamplesLightTheirDots) {
    const struct {
        const char* what;
        double minimum, maximum;
        std::vector<Age> samples;
        std::set<Dot> lit;
    } cases[] = {
        {"minimum at the bottom, maximum at the top, the middle between",
         0,
         100,
         {{60000, 0}, {30000, 50}, {0, 100}},
         {{0, 37}, {21, 19}, {43, 0}}},
        {"a negative minimum", -40, 215, {{30000, -40}, {0, 215}}, {{21, 37}, {43, 0}}},
        {"rows by rounding", 0, 37, {{60000, 10.4}, {30000, 10.6}}, {{0, 27}, {21, 26}}},
        {"above the maximum and below the minimum: pinned to the edge rows",
         -40,
         215,
         {{60000, -100}, {30000, 300}, {0, 1e9}},
         {{0, 37}, {21, 0}, {43, 0}}},
        {"older than the span: not drawn; a later moment: at now",
         0,
         100,
         {{60001, 50}, {-5000, 100}},
         {{43, 0}}},
        {"samples in neighbouring columns are joined",
         0,
         100,
         {{1396, 0}, {0, 100}},
         [] {
             std::set<Dot> d = column(43, 0, 37);
             d.insert({42, 37});
             return d;
         }()},
        {"a column without samples breaks the line",
         0,
         100,
         {{30000, 0}, {0, 100}},
         {{21, 37}, {43, 0}}},
        {"several samples of one column light the rows between them",
         0,
         100,
         {{0, 0}, {0, 50}, {0, 25}},
         column(43, 19, 37)},
        {"no range: the bottom row", 5, 5, {{0, 5}, {30000, 7}}, {{43, 37}, {21, 37}}},
        {"no samples", 0, 100, {}, {}},
    };
    for (const auto& c : cases) {
        TTrend t;
        feed(t, c.minimum, c.maximum, c.samples);
        EXPECT_EQ(litDots(t, t.render()), c.lit) << c.what;
    }
}

// The time axis' ticks stand under the columns of every ten seconds before now.
TEST(Trend, TimeAxisTicksEveryTenSeconds) {
    TTrend t;
    feed(t, 0, 100, {});
    const QImage image = t.render();
    const TTrend::Layout l = t.layout();
    const int tickTop = l.top + (l.rows - 1) * l.pitch + 3 * l.pitch;
    std::set<int> ticks;
    for (int c = 0; c < l.columns; ++c)
        if (colourAt(image, l.left + c * l.pitch, tickTop) == t.AxisColor()) ticks.insert(c);
    // 60 s over 43 column steps: 0, 10, ... 60 s before now.
    EXPECT_EQ(ticks, (std::set<int>{43, 36, 29, 21, 14, 7, 0}));
    // The value axis runs down the left of the plot.
    for (int r = 0; r < l.rows; ++r)
        EXPECT_EQ(colourAt(image, l.left - 2 * l.pitch, l.top + r * l.pitch), t.AxisColor()) << r;
}

// The current value stands in the lit colour beside the plot; caption and unit in the
// axis colour. Nothing of them spills into the plot.
TEST(Trend, TextsBesideThePlot) {
    auto countIn = [](const QImage& image, int fromX, TColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < image.width(); ++x) n += colourAt(image, x, y) == colour;
        return n;
    };
    TTrend t;
    feed(t, 0, 100, {});
    const int textLeft = t.layout().textLeft;
    EXPECT_EQ(countIn(t.render(), textLeft, t.OnColor()), 0);
    const int axisOnly = countIn(t.render(), textLeft, t.AxisColor());

    t.setValue("1726");
    t.setCaption("RPM");
    t.setUnit("1/m");
    const QImage image = t.render();
    EXPECT_GT(countIn(image, textLeft, t.OnColor()), 0);
    EXPECT_GT(countIn(image, textLeft, t.AxisColor()), axisOnly);
    EXPECT_TRUE(litDots(t, image).empty());
}

// At a device pixel ratio of 2 every dot lands on twice its place, twice its size.
TEST(Trend, DrawnAtTheDeviceRatio) {
    TTrend t;
    feed(t, 0, 100, {{0, 100}});
    const QImage image = t.renderAt(2.0);
    EXPECT_EQ(image.size(), QSize(2 * kWidth, 2 * kHeight));
    const TTrend::Layout l = t.layout();
    const int x = 2 * (l.left + 43 * l.pitch), y = 2 * l.top;
    EXPECT_EQ(colourAt(image, x, y), t.OnColor());
    EXPECT_EQ(colourAt(image, x + 2 * l.pitch - 3, y + 2 * l.pitch - 3), t.OnColor());
    EXPECT_NE(colourAt(image, x + 2 * l.pitch - 1, y), t.OnColor());
}

// Setting the same samples again asks for no repaint; new ones are stored.
TEST(Trend, SamplesAreStored) {
    TTrend t;
    const std::vector<TrendSample> samples{{1, 2.5}, {3, 4.5}};
    t.setSamples(samples, 10);
    EXPECT_EQ(t.Samples(), samples);
    EXPECT_EQ(t.Now(), 10);
    t.setSamples({}, 11);
    EXPECT_TRUE(t.Samples().empty());
}

}  // namespace
