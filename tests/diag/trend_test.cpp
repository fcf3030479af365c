// A reading's trend: its history kept while live data and the demo run, the click on a
// display that opens it over the panels, the poll going on beneath it, and the ways back.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "diag/car_fixture.h"
#include "diag/history.h"

namespace {

using P = PanelId;

TEST(ReadingHistory, KeepsTheLastSamplesInOrder) {
    ReadingHistory h;
    const std::size_t n = ReadingHistory::capacity + 10;
    for (std::size_t i = 0; i < n; ++i) h.add({std::int64_t(i), double(i)});
    EXPECT_EQ(h.size(), ReadingHistory::capacity);
    std::vector<TrendSample> out;
    h.copyRecent(std::int64_t(n), 1'000'000, out);
    ASSERT_EQ(out.size(), ReadingHistory::capacity);
    EXPECT_EQ(out.front().value, 10);  // the ten oldest gave way
    EXPECT_EQ(out.back().value, double(n - 1));
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1].ms, out[i].ms);
}

TEST(ReadingHistory, RecentMeansWithinTheSpan) {
    ReadingHistory h;
    for (const std::int64_t ms : {0, 39999, 40000, 70000, 100000}) h.add({ms, 1});
    std::vector<TrendSample> out{{5, 5}};  // what it held before is replaced
    h.copyRecent(100000, 60000, out);
    std::vector<std::int64_t> times;
    for (const TrendSample& s : out) times.push_back(s.ms);
    EXPECT_EQ(times, (std::vector<std::int64_t>{40000, 70000, 100000}));
    h.clear();
    h.copyRecent(100000, 60000, out);
    EXPECT_TRUE(out.empty());
}

class TrendWindow : public CarFixture {
protected:
    TrendWindow() {
        form->clock = [this] { return std::int64_t(box.nowMs()); };
        // An engine at idle that hunts: 700 rpm, then 800, each for a second.
        box.vehicle().mode1Values[0x0C] = [](double ms) {
            const int quarters = (int(ms / 1000) % 2 ? 800 : 700) * 4;
            return std::vector<std::uint8_t>{std::uint8_t(quarters >> 8), std::uint8_t(quarters)};
        };
    }
    // A pass per tick, the tick's 100 ms passing between them.
    void passes(int n) {
        for (int i = 0; i < n; ++i) {
            box.advanceMs(100);
            runTicks(1);
        }
    }
    void clickDisplay(P id) { emit form->panel(id).display->clicked(); }
    TTrend& trend() { return *form->trend; }
    bool trendShown() { return form->trend->isVisible(); }
    std::size_t panelsShowingValues() {
        std::size_t n = 0;
        for (const ValuePanel& p : form->panels)
            n += p.panel->isVisible() && !p.display->Value().empty();
        return n;
    }
};

TEST_F(TrendWindow, ClickOpensTheTrendWithItsHistoryAndItMoves) {
    reachLiveData();
    passes(20);
    clickDisplay(P::rpm);
    ASSERT_TRUE(trendShown());
    EXPECT_EQ(trend().Caption(), "RPM");
    EXPECT_EQ(trend().Unit(), "1/m");
    EXPECT_EQ(trend().Minimum(), 0);
    EXPECT_EQ(trend().Maximum(), 8000);
    // Opened with what the passes before the click read.
    const std::size_t before = trend().Samples().size();
    EXPECT_GE(before, 20u);
    std::set<double> values;
    for (const TrendSample& s : trend().Samples()) values.insert(s.value);
    EXPECT_EQ(values, (std::set<double>{700, 800}));

    const std::int64_t openedAt = trend().Now();
    const std::size_t otherRequests = box.requestCount(1, 0x05);
    passes(5);
    EXPECT_GT(trend().Now(), openedAt);
    EXPECT_EQ(trend().Samples().size(), before + 5);
    EXPECT_GT(trend().Samples().back().ms, openedAt);
    EXPECT_LE(trend().Samples().back().ms, trend().Now());
    EXPECT_EQ(trend().Value(), shown(P::rpm));
    // Every ticked reading is still asked for beneath the trend.
    EXPECT_EQ(box.requestCount(1, 0x05), otherRequests + 5);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
}

TEST_F(TrendWindow, BackOrASecondClickReturnsToThePanels) {
    reachLiveData();
    const std::size_t withValues = panelsShowingValues();
    ASSERT_GT(withValues, 5u);
    for (const bool byBack : {true, false}) {
        clickDisplay(P::ect);
        passes(2);
        ASSERT_TRUE(trendShown());
        if (byBack)
            form->gericlick();
        else
            emit form->trend->clicked();
        EXPECT_FALSE(trendShown()) << byBack;
        EXPECT_EQ(screenState(), ScreenState::livePoll) << byBack;
        passes(1);
        EXPECT_EQ(panelsShowingValues(), withValues) << byBack;
    }
    // With the panels showing, Back leaves the live screen as always.
    form->gericlick();
    EXPECT_EQ(screenState(), ScreenState::startScreen);
}

// The code count's click belongs to the trouble codes; outside the live values and the
// demo values a display opens nothing.
TEST_F(TrendWindow, OnlyValueDisplaysOnTheValueScreens) {
    reachLiveData();
    clickDisplay(P::dtcc);
    EXPECT_FALSE(trendShown());
    goToState(ScreenState::freezeShown);
    clickDisplay(P::rpm);
    EXPECT_FALSE(trendShown());
}

// The lamp opens the codes over a trend: the trend gives way, and the panels come back with
// the live screen.
TEST_F(TrendWindow, TheLampClosesTheTrend) {
    reachLiveData();
    clickDisplay(P::rpm);
    ASSERT_TRUE(trendShown());
    form->onmiliclk();
    EXPECT_FALSE(trendShown());
    EXPECT_TRUE(form->dtc->isVisible());
}

// An unticked reading, or one whose answer did not come, adds nothing to its history.
TEST_F(TrendWindow, OnlyValuesReadAreKept) {
    reachLiveData();
    tick(P::rpm, false);
    passes(3);
    EXPECT_EQ(form->history.of(P::rpm).size(), 1u);  // the first pass, before the untick
    tick(P::rpm, true);
    box.vehicle().mode1Pids.erase(0x0C);
    passes(3);
    EXPECT_EQ(form->history.of(P::rpm).size(), 1u);
}

TEST_F(TrendWindow, TheDemoReadingsHaveTrends) {
    goToState(ScreenState::noConnection);
    runTicks(1);
    form->tamamclick();
    runTicks(2);
    ASSERT_EQ(screenState(), ScreenState::demoValues);
    box.advanceMs(500);
    runTicks(1);
    clickDisplay(P::rpm);
    ASSERT_TRUE(trendShown());
    EXPECT_EQ(trend().Samples().size(), 2u);
    EXPECT_EQ(trend().Minimum(), 0);
    EXPECT_EQ(trend().Maximum(), 5999);  // the demo's draws
    for (const TrendSample& s : trend().Samples()) EXPECT_LT(s.value, 6000);
    form->gericlick();
    EXPECT_FALSE(trendShown());
    EXPECT_EQ(screenState(), ScreenState::demoValues);
    // Back on the start screen the history begins afresh.
    form->gericlick();
    runTicks(1);
    EXPECT_EQ(form->history.of(P::rpm).size(), 0u);
}

}  // namespace
