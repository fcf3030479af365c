// The freeze frame screen on a simulated car: its bitmaps, the code panel in slot 1, the
// stored values read once with the bytes shifted by the frame number, and the way back.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "diag/car_fixture.h"
#include "diag/readings.h"
#include "diag/steps.h"

namespace {

using sim::FaultKind;

class FreezeFrame : public CarFixture {
protected:
    using CarFixture::CarFixture;

    // The marker shows a stored frame; clicking it starts the screen.
    void clickMarker() {
        ASSERT_TRUE(form->ffzi->isVisible());
        form->onffziclick();
    }
    // The marker click and the screen's steps up to the waiting state.
    void openFreezeFrame() {
        clickMarker();
        ASSERT_EQ(screenState(), ScreenState::freezeBitmaps);
        runTicks(2);
    }
    // A car whose freeze frame holds `pids` with the given stored bytes.
    void storeFrame(std::set<std::uint8_t> pids,
                    std::map<std::uint8_t, std::vector<std::uint8_t>> values) {
        box.vehicle().freezePids = std::move(pids);
        box.vehicle().freezeValues = std::move(values);
    }
    std::size_t freezeRequests() {
        std::size_t n = 0;
        for (int pid = 0; pid < 0x41; ++pid)
            n += box.requestCount(2, static_cast<std::uint8_t>(pid));
        return n;
    }
};

TEST_F(FreezeFrame, StoredValuesBesideTheCodeInSlotOne) {
    storeFrame({0x02, 0x04, 0x05, 0x0C}, {{0x04, {0x80}}, {0x05, {0x00}}, {0x0C, {0x1A, 0xF8}}});
    reachLiveData();
    ASSERT_TRUE(panelOf(PanelId::map).isVisible());  // live screen shows manifold pressure
    openFreezeFrame();

    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    expectAt(*form->cdtc, 1);
    EXPECT_EQ(form->cdtcd->Value(), "P0100");
    expectAt(panelOf(PanelId::load), 2);
    expectAt(panelOf(PanelId::ect), 3);
    expectAt(panelOf(PanelId::rpm), 4);
    EXPECT_FALSE(panelOf(PanelId::map).isVisible());  // not in the freeze frame
    EXPECT_FALSE(panelOf(PanelId::dtcc).isVisible());
    EXPECT_EQ(shown(PanelId::load), "  50");
    EXPECT_EQ(shown(PanelId::ect), " -40");
    EXPECT_EQ(shown(PanelId::rpm), "1726");  // B and C of the reply, A being the frame number
    // The bitmap and one request per stored value; PID 02 is not read again.
    EXPECT_EQ(box.requestCount(2, 0x00), 1u);
    EXPECT_EQ(box.requestCount(2, 0x02), 0u);
    EXPECT_EQ(freezeRequests(), 4u);
    EXPECT_EQ(form->dis1->Value(), form->state.menuTexts[20]);

    // The waiting state hides the lamp and the marker and asks nothing more.
    runTicks(3);
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    EXPECT_FALSE(form->mili->isVisible() || form->mil->isVisible());
    EXPECT_FALSE(form->ffzi->isVisible() || form->ffz->isVisible());
    EXPECT_EQ(freezeRequests(), 4u);
}

TEST_F(FreezeFrame, UntickedReadingShowsDashesAndIsNotRequested) {
    storeFrame({0x04, 0x0C}, {{0x04, {0x80}}, {0x0C, {0x1A, 0xF8}}});
    reachLiveData();
    form->panel(PanelId::load).check->setChecked(false);
    openFreezeFrame();
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    EXPECT_EQ(shown(PanelId::load), "----");
    expectAt(panelOf(PanelId::load), 2);  // keeps its slot
    EXPECT_EQ(box.requestCount(2, 0x04), 0u);
    EXPECT_EQ(shown(PanelId::rpm), "1726");
}

TEST_F(FreezeFrame, BackReturnsToLiveDataWhoseValuesReplaceTheStoredOnes) {
    storeFrame({0x0C}, {{0x0C, {0x3F, 0xFC}}});  // 4095 rpm stored
    reachLiveData();
    openFreezeFrame();
    ASSERT_EQ(shown(PanelId::rpm), "4095");
    ASSERT_TRUE(form->geri->isVisible());
    form->gericlick();
    EXPECT_EQ(screenState(), ScreenState::supportedPids);
    runTicks(3);  // live bitmaps, layout, first pass
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    EXPECT_FALSE(form->cdtc->isVisible());
    EXPECT_TRUE(panelOf(PanelId::map).isVisible());
    EXPECT_EQ(form->state.supportedPids, sim::supportBitmaps(box.vehicle().mode1Pids));
    EXPECT_EQ(shown(PanelId::rpm), " 780");  // the idling engine, not the stored value
}

// The car lists coolant temperature in the frame but refuses to give it: the link still
// holds the load reply, which must not be shown as the stored temperature.
TEST_F(FreezeFrame, RefusedStoredValueShowsDarkAndTheNextRowsAreRead) {
    storeFrame({0x04, 0x05, 0x0C}, {{0x04, {0x80}}, {0x0C, {0x1A, 0xF8}}});
    reachLiveData();
    openFreezeFrame();
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    EXPECT_EQ(box.requestCount(2, 0x05), 1u);
    expectAt(panelOf(PanelId::ect), 3);
    EXPECT_EQ(shown(PanelId::ect), "");
    EXPECT_EQ(shown(PanelId::load), "  50");
    EXPECT_EQ(shown(PanelId::rpm), "1726");
}

class AllPidsFreezeFrame : public FreezeFrame {
protected:
    AllPidsFreezeFrame() : FreezeFrame(sim::j1850AllPids()) {}
};

TEST_F(AllPidsFreezeFrame, EveryEntryStoredFillsTheFifteenSlots) {
    reachLiveData();
    openFreezeFrame();
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    expectAt(*form->cdtc, 1);
    EXPECT_EQ(form->cdtcd->Value(), "P0300");
    expectAt(panelOf(PanelId::dtcc), 2);
    expectAt(panelOf(PanelId::maf), 15);  // entry 14, PID 10
    for (PanelId id : {PanelId::app, PanelId::o2b1s1, PanelId::o2b2s2, PanelId::egr, PanelId::fli,
                       PanelId::baro}) {
        EXPECT_FALSE(panelOf(id).isVisible()) << static_cast<int>(id);
    }
    // PID 20 is in the first bitmap: the second bitmap is read from B to E.
    EXPECT_EQ(box.requestCount(2, 0x20), 1u);
    EXPECT_EQ(form->state.supportedPids, sim::supportBitmaps(box.vehicle().freezePids));
    // Hidden panels' readings are still read, by their own bits, PID 33 the last.
    EXPECT_EQ(box.requestCount(2, 0x33), 1u);
    EXPECT_EQ(shown(PanelId::baro), "29.8");  // 101 kPa in inches of mercury
    EXPECT_EQ(box.requestCount(2, 0x01), 0u);
}

TEST_F(FreezeFrame, SecondBitmapFillsBytesFourToSeven) {
    storeFrame({0x22, 0x2C, 0x33}, {{0x22, {0x01, 0x2C}}, {0x2C, {0x33}}, {0x33, {99}}});
    reachLiveData();
    openFreezeFrame();
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    EXPECT_EQ(form->state.supportedPids,
              (std::array<std::uint8_t, 8>{0, 0, 0, 0x01, 0x40, 0x10, 0x20, 0}));
    expectAt(panelOf(PanelId::frp), 2);
    expectAt(panelOf(PanelId::egr), 3);
    expectAt(panelOf(PanelId::baro), 4);
    EXPECT_EQ(form->motor->Value(), "Diesel");
    EXPECT_EQ(shown(PanelId::frp), " 0.2");  // 300 x 0.079 kPa in bar
    EXPECT_EQ(shown(PanelId::egr), "  20");
    EXPECT_EQ(shown(PanelId::baro), "29.2");
}

// The stored value begins at B: a complete frame that ends before its last byte holds an
// earlier frame's bytes there and shows dark, like a refused value; the same for a bitmap
// frame that ends before its fourth byte, which leaves the bitmaps clear.
TEST_F(FreezeFrame, FrameTooShortForItsValueShowsDark) {
    const struct {
        std::uint8_t pid;
        std::size_t dataBytes;  // frame number A included
        PanelId panel;
        const char* text;
    } rows[] = {
        {0x0D, 1, PanelId::speed, ""},
        {0x0D, 2, PanelId::speed, "  55"},
        {0x0C, 2, PanelId::rpm, ""},
        {0x0C, 3, PanelId::rpm, "1726"},
    };
    reachLiveData();
    for (const sim::Vehicle& car : {sim::petrolIso9141(), sim::dieselCan29()}) {
        const std::size_t first = car.protocolMask < 256 ? 5 : 7;
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << car.name << " PID " << std::hex << int(row.pid)
                                            << " ending after " << row.dataBytes);
            useCar(car);
            form->link.protocolMask = car.protocolMask;
            storeFrame({row.pid}, {{0x0D, {0x37}}, {0x0C, {0x1A, 0xF8}}});
            goToState(ScreenState::freezeBitmaps);
            runTicks(1);
            const std::size_t asked = box.requestCount(2, row.pid);
            box.armFault({.kind = FaultKind::shortFrame,
                          .value = static_cast<std::uint8_t>(first + row.dataBytes)});
            runTicks(1);
            EXPECT_EQ(screenState(), ScreenState::freezeShown);
            EXPECT_EQ(box.requestCount(2, row.pid), asked + 1);
            EXPECT_EQ(shown(row.panel), row.text);
        }

        box.armFault(
            {.kind = FaultKind::shortFrame, .value = static_cast<std::uint8_t>(first + 4)});
        goToState(ScreenState::freezeBitmaps);
        runTicks(1);
        EXPECT_EQ(form->state.supportedPids, (std::array<std::uint8_t, 8>{}));
    }
}

TEST_F(FreezeFrame, UnansweredBitmapRequestLeavesTheBitmapsClear) {
    reachLiveData();
    sim::Fault silent;
    silent.kind = FaultKind::silence;
    silent.byteIndex = sim::answer::status;
    box.armFault(silent);
    openFreezeFrame();
    // No bit means no panel and no value request; the code panel alone stands.
    EXPECT_EQ(form->state.supportedPids, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(screenState(), ScreenState::freezeShown);
    EXPECT_TRUE(form->cdtc->isVisible());
    EXPECT_FALSE(panelOf(PanelId::load).isVisible());
    EXPECT_EQ(freezeRequests(), 1u);
}

TEST_F(FreezeFrame, TimeOutRebuildsTheScreenOnTheNextTickAndBackLeaves) {
    reachLiveData();
    clickMarker();
    runTicks(1);  // bitmaps
    ASSERT_EQ(screenState(), ScreenState::freezeLayout);
    sim::Fault cut;
    cut.kind = FaultKind::silence;
    cut.byteIndex = sim::answer::frame(1);
    cut.command = 0;  // every answer from now on
    box.armFault(cut);
    runTicks(2);
    EXPECT_EQ(screenState(), ScreenState::freezeLayout);
    EXPECT_TRUE(form->cdtc->isVisible());
    EXPECT_EQ(box.requestCount(2, 0x04), 2u);  // each tick starts again from the first row
    EXPECT_EQ(box.requestCount(2, 0x05), 0u);

    // A car that never answers again: Back leads out to the live screen.
    ASSERT_TRUE(form->geri->isVisible());
    form->gericlick();
    EXPECT_EQ(screenState(), ScreenState::supportedPids);
}

}  // namespace
