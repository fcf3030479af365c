/*
 * Checks which of the fifteen slots in the value area each supported reading gets. The tests write
 * support bitmaps straight into the form's state, enter the layout state and run one tick, which
 * places the panels and moves on to polling. Positions are compared with the grid in slot_grid.h.
 * The table of cases runs through a single form, so each layout must also clear the one before it.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "diag/car_fixture.h"

namespace {

using P = PanelId;

class LiveLayout : public CarFixture {
protected:
    void layOut(const std::set<std::uint8_t>& pids) {
        form->state.supportedPids = sim::supportBitmaps(pids);
        goToState(ScreenState::liveLayout);
        runTicks(1);
    }
    // Every panel named is shown in its slot; every other panel is hidden.
    void expectPlacement(const std::map<P, int>& places) {
        for (std::size_t i = 0; i < panelCount; ++i) {
            const auto id = static_cast<P>(i);
            const auto found = places.find(id);
            SCOPED_TRACE(testing::Message() << "panel " << i);
            if (found == places.end()) {
                EXPECT_FALSE(placed(id));
                continue;
            }
            EXPECT_TRUE(placed(id));
            EXPECT_EQ(where(id), slotPoint(found->second));
        }
    }
};

struct LayoutCase {
    const char* name;
    std::set<std::uint8_t> pids;
    std::map<P, int> places;
    const char* motor;  // the fuel field held "prev" before the layout
};

const std::set<std::uint8_t> everyPid{0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15,
                                      0x18, 0x19, 0x1C, 0x22, 0x23, 0x2C, 0x2F, 0x33};

// PID 02 takes no slot, so load (PID 04) follows dtcc directly. PIDs 14 and up find the grid full,
// and the fuel field keeps its text.
const std::map<P, int> firstFifteen{
    {P::dtcc, 1},   {P::load, 2},  {P::ect, 3},  {P::stft1, 4}, {P::ltft1, 5},
    {P::stft2, 6},  {P::ltft2, 7}, {P::frp, 8},  {P::map, 9},   {P::rpm, 10},
    {P::speed, 11}, {P::adv, 12},  {P::iat, 13}, {P::maf, 14},  {P::app, 15},
};

// Passes slot 15 from app to `last`, working on a copy so that firstFifteen stays intact.
std::map<P, int> withoutApp(std::map<P, int> places, P last) {
    places.erase(P::app);
    places[last] = 15;
    return places;
}

TEST_F(LiveLayout, PlacesSupportedReadingsInLayoutOrder) {
    std::set<std::uint8_t> allButThrottle = everyPid;
    allButThrottle.erase(0x11);
    // Each fuel pressure PID uses up a slot and the shared panel ends in the last one, so 0A and
    // 23 leave slot 1 empty. A placed 14 writes Benzin, and a placed 22 or 23 writes Diesel over
    // it. With fourteen slots taken, 14 gets the last one and 23 none, so Benzin stays.
    const LayoutCase cases[] = {
        {"only PID 01", {0x01}, {{P::dtcc, 1}}, "prev"},
        {"PIDs 01 and 0C", {0x01, 0x0C}, {{P::dtcc, 1}, {P::rpm, 2}}, "prev"},
        {"third, eighth and thirteenth",
         {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10},
         {{P::load, 1},
          {P::ect, 2},
          {P::stft1, 3},
          {P::ltft1, 4},
          {P::stft2, 5},
          {P::ltft2, 6},
          {P::frp, 7},
          {P::map, 8},
          {P::rpm, 9},
          {P::speed, 10},
          {P::adv, 11},
          {P::iat, 12},
          {P::maf, 13}},
         "prev"},
        {"every PID", everyPid, firstFifteen, "prev"},
        {"fourteen taken when the first oxygen sensor comes", allButThrottle,
         withoutApp(firstFifteen, P::o2b1s1), "Benzin"},
        {"PIDs 0A and 23", {0x0A, 0x23}, {{P::frp, 2}}, "Diesel"},
        {"PIDs 14 and 23", {0x14, 0x23}, {{P::o2b1s1, 1}, {P::frp, 2}}, "Diesel"},
        {"petrol sensors only",
         {0x01, 0x15, 0x18, 0x19},
         {{P::dtcc, 1}, {P::o2b1s2, 2}, {P::o2b2s1, 3}, {P::o2b2s2, 4}},
         "prev"},
        {"the entries after the sensors",
         {0x22, 0x2C, 0x2F, 0x33},
         {{P::frp, 1}, {P::egr, 2}, {P::fli, 3}, {P::baro, 4}},
         "Diesel"},
        {"nothing supported", {}, {}, "prev"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, a fuel written by an earlier case could pass for this one's.
        form->motor->setValue("prev");
        layOut(c.pids);
        expectPlacement(c.places);
        EXPECT_EQ(form->motor->Value(), c.motor);
        // The highest slot, not the number of panels: 0A and 23 show one panel but count two
        // slots.
        int lastSlot = 0;
        for (const auto& [id, n] : c.places) lastSlot = std::max(lastSlot, n);
        EXPECT_EQ(form->state.slotCount, lastSlot);
        EXPECT_EQ(screenState(), ScreenState::livePoll);
    }
}

TEST_F(LiveLayout, ShowsTheValueAreaAndBackAndHidesTheCodePanels) {
    form->dtc->show();
    form->cdtc->show();
    form->geri->hide();
    layOut({0x01});
    EXPECT_FALSE(form->Panel3->isHidden());
    EXPECT_FALSE(form->geri->isHidden());
    EXPECT_TRUE(form->dtc->isHidden());
    EXPECT_TRUE(form->cdtc->isHidden());
}

// A panel placed by another screen (the freeze frame) is hidden when its PID is no longer
// supported, and an unchanged bitmap gives the same layout again.
TEST_F(LiveLayout, ReentryLaysOutAfresh) {
    layOut({0x01, 0x0B, 0x0C});
    expectPlacement({{P::dtcc, 1}, {P::map, 2}, {P::rpm, 3}});
    layOut({0x01, 0x0B, 0x0C});
    expectPlacement({{P::dtcc, 1}, {P::map, 2}, {P::rpm, 3}});
    // The next set lacks egr's PID 2C. It also drops 0B, so map is hidden and rpm moves from slot
    // 3 to 2.
    panelOf(P::egr).show();
    layOut({0x01, 0x0C});
    expectPlacement({{P::dtcc, 1}, {P::rpm, 2}});
}

// Slots follow what the car supports, not what is ticked.
TEST_F(LiveLayout, UntickedReadingKeepsItsSlot) {
    tick(P::rpm, false);
    layOut({0x01, 0x0C});
    expectPlacement({{P::dtcc, 1}, {P::rpm, 2}});
}

}  // namespace
