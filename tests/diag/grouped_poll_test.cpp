// Live data over an ELM327 adapter on CAN, several readings a request: every display shows
// what its own request would have shown.
#include <gtest/gtest.h>

#include "diag/car_fixture.h"
#include "diag/decode.h"

namespace {

// The diesel car on 29-bit CAN with every reading held still.
sim::Vehicle steadyDiesel() {
    sim::Vehicle v = sim::dieselCan29();
    for (const Reading& r : readingTable) {
        if (r.kind != ReadingKind::value) continue;
        std::vector<std::uint8_t> bytes;
        for (std::uint8_t i = 0; i < r.answerBytes; ++i)
            bytes.push_back(std::uint8_t(r.pid + 40 * i));
        v.mode1Values[r.pid] = sim::fixedValue(bytes);
    }
    return v;
}

class GroupedPoll : public CarFixture {
protected:
    GroupedPoll() : CarFixture(steadyDiesel(), sim::ElmOptions{}) {}
};

TEST_F(GroupedPoll, EachReadingShownAsFromItsOwnRequest) {
    reachLiveData();
    const std::size_t before = box.elm().commandCount();
    runTicks(1);
    // Fifteen readings of the diesel car in three requests.
    EXPECT_EQ(box.elm().commandCount() - before, 3u);
    for (const Reading& r : readingTable) {
        if (r.kind != ReadingKind::value || !box.vehicle().mode1Pids.contains(r.pid)) continue;
        // PIDs 22 and 23 share the fuel pressure display; 23, asked last, is shown.
        if (r.pid == 0x22) continue;
        EXPECT_EQ(shown(*r.panel), readingText(r, r.pid, std::uint8_t(r.pid + 40)))
            << "PID " << std::hex << int(r.pid);
    }
    EXPECT_EQ(shown(PanelId::dtcc), "   3");
    EXPECT_TRUE(lampShown());
    EXPECT_TRUE(markerShown());
}

// An unticked reading is not asked: the groups close up around it.
TEST_F(GroupedPoll, UntickedReadingsAreLeftOutOfTheGroups) {
    reachLiveData();
    tick(PanelId::rpm, false);
    tick(PanelId::speed, false);
    tick(PanelId::maf, false);
    const std::size_t rpmAsked = box.requestCount(1, 0x0C);
    const std::size_t before = box.elm().commandCount();
    runTicks(1);
    EXPECT_EQ(box.elm().commandCount() - before, 2u);  // twelve readings
    EXPECT_EQ(box.requestCount(1, 0x0C), rpmAsked);
    EXPECT_EQ(shown(PanelId::rpm), "----");
}

}  // namespace
