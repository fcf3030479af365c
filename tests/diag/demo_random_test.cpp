// The demo's generator: a fixed sequence on every run and platform, uniform draws.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "diag/demorandom.h"

namespace {

// The first outputs are pinned: they are what every run of the demo starts with, whatever
// the compiler or its standard library.
TEST(DemoRandom, StartsTheSameSequenceEveryTime) {
    DemoRandom r;
    EXPECT_EQ(r.next(), 0x152ca78du);
    EXPECT_EQ(r.next(), 0x027c6003u);
    EXPECT_EQ(r.next(), 0xcb07bbf3u);
    EXPECT_EQ(r.next(), 0xf98befeeu);

    DemoRandom a, b;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.below(6000), b.below(6000));
}

TEST(DemoRandom, DrawsOfTheDemoRangesArePinned) {
    const std::array<std::uint32_t, 12> ranges{100, 215, 255,  6000, 255, 40,
                                               655, 100, 1500, 100,  100, 31};
    const std::array<std::uint32_t, 12> drawn{8, 2, 202, 5848, 28, 25, 261, 3, 1077, 90, 74, 8};
    DemoRandom r;
    for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(r.below(ranges[i]), drawn[i]) << i;
}

TEST(DemoRandom, DrawsStayInRange) {
    const std::uint32_t sizes[] = {
        1, 2, 7, 40, 6000, (1u << 31) + 1, std::numeric_limits<std::uint32_t>::max()};
    DemoRandom r;
    for (std::uint32_t n : sizes) {
        for (int i = 0; i < 2000; ++i) ASSERT_LT(r.below(n), n) << n;
    }
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.below(1), 0u);
}

TEST(DemoRandom, EveryValueEquallyLikely) {
    // Small range: each of the six faces near 1/6 of the draws, every one reached.
    DemoRandom r;
    std::array<int, 6> counts{};
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[r.below(6)];
    for (int c : counts) EXPECT_NEAR(c, draws / 6, draws / 6 / 20);

    // A range of three quarters of 2^32: reducing 32 random bits by a plain remainder would
    // land in the lowest third half of the time; a uniform draw does a third of the time.
    const std::uint32_t n = 3u << 30;
    int lowThird = 0;
    for (int i = 0; i < draws; ++i) lowThird += r.below(n) < n / 3;
    EXPECT_NEAR(lowThird, draws / 3, draws / 50);
}

}  // namespace
