// Every screen that lays out panels shows only what it read itself: a display it has not
// written is dark, never a value of another screen or of an earlier connection.
#include <gtest/gtest.h>

#include "diag/car_fixture.h"

namespace {

using P = PanelId;

class BlankDisplays : public CarFixture {
protected:
    // From now on the car gives no answer at all for the PID, so a pass ends there.
    void carStopsAnswering(std::uint8_t pid) {
        box.options().noAnswer = sim::NoAnswer::silent;
        box.vehicle().mode1Values.erase(pid);
        box.vehicle().freezeValues.erase(pid);
    }
    void expectDark(std::initializer_list<PanelId> ids) {
        for (PanelId id : ids) {
            EXPECT_TRUE(placed(id)) << panelOf(id).objectName().toStdString();
            EXPECT_EQ(shown(id), "") << panelOf(id).objectName().toStdString();
        }
    }
};

// The stored load times out: the stored coolant and engine speed after it stay dark, not
// the live readings under the freeze frame's title.
TEST_F(BlankDisplays, FreezeFrameCutShortShowsNoLiveValues) {
    reachLiveData();
    ASSERT_NE(shown(P::ect), "");
    ASSERT_NE(shown(P::rpm), "");
    carStopsAnswering(0x04);
    form->onffziclick();
    runTicks(2);
    EXPECT_EQ(screenState(), ScreenState::freezeLayout);
    expectDark({P::load, P::ect, P::rpm});
}

// Back from the freeze frame while the car stops answering its load: the live screen must
// not show the stored readings as live ones.
TEST_F(BlankDisplays, LiveScreenAfterTheFreezeFrameShowsNoStoredValues) {
    reachLiveData();
    form->onffziclick();
    runTicks(2);
    ASSERT_EQ(screenState(), ScreenState::freezeShown);
    ASSERT_EQ(shown(P::ect), "  80");
    carStopsAnswering(0x04);
    form->gericlick();
    runTicks(3);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    expectDark({P::load, P::ect, P::rpm});
}

// A new connection to a car that never answers the load: no reading of the earlier
// connection, and no start value "0" as if the car had sent it.
TEST_F(BlankDisplays, NewConnectionShowsNothingOfTheLastOne) {
    reachLiveData();
    ASSERT_NE(shown(P::ect), "");
    form->gericlick();
    carStopsAnswering(0x04);
    connect();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    expectDark({P::load, P::ect, P::rpm});
}

TEST_F(BlankDisplays, FirstConnectionShowsNoStartValue) {
    carStopsAnswering(0x05);
    connect();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    EXPECT_NE(shown(P::load), "");
    expectDark({P::ect, P::rpm});
}

}  // namespace
