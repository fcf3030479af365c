// The demo screens: fixed identity, the 13 panels, random readings, the lamp after 21
// ticks, the demo's clear, its freeze frame and its trouble code, and the ways out.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "diag/car_fixture.h"
#include "diag/demorandom.h"
#include "diag/format.h"

namespace {

// The demo screen as it must look, written out rather than read from the program's
// tables, so a wrong entry there fails here: slots 1 to 13, the code count first.
constexpr PanelId demoScreenPanels[] = {
    PanelId::dtcc,  PanelId::load, PanelId::ect,  PanelId::map, PanelId::rpm,
    PanelId::speed, PanelId::iat,  PanelId::maf,  PanelId::app, PanelId::frp,
    PanelId::egr,   PanelId::fli,  PanelId::baro,
};

// The demo's random readings in the order they are drawn: each shows a draw from 0 to
// range - 1 with its decimals. The barometer's are inches of mercury, as the live reading's.
struct DemoDraw {
    PanelId panel;
    std::uint32_t range;
    int decimals;
};
constexpr DemoDraw demoDraws[] = {
    {PanelId::load, 100, 0}, {PanelId::ect, 215, 0},   {PanelId::map, 255, 0},
    {PanelId::rpm, 6000, 0}, {PanelId::speed, 255, 0}, {PanelId::iat, 40, 0},
    {PanelId::maf, 655, 1},  {PanelId::app, 100, 0},   {PanelId::frp, 1500, 0},
    {PanelId::egr, 100, 0},  {PanelId::fli, 100, 0},   {PanelId::baro, 31, 1},
};

class Demo : public CarFixture {
protected:
    Demo() {
        // The connect screen shows the information fields; no box answers, so the red
        // screen offers the demo.
        goToState(ScreenState::connectScreen);
        runTicks(1);
        goToState(ScreenState::noConnection);
        runTicks(1);
    }
    void startDemo() {
        form->tamamclick();
        ASSERT_EQ(screenState(), ScreenState::demoScreen);
        runTicks(1);
        ASSERT_EQ(screenState(), ScreenState::demoValues);
    }
    bool lampAndMarkerShown() {
        const bool lamp = form->mil->isVisible() && form->mili->isVisible();
        const bool marker = form->ffz->isVisible() && form->ffzi->isVisible();
        EXPECT_EQ(lamp, marker);
        EXPECT_EQ(lamp, form->mil->isVisible() || form->mili->isVisible());
        return lamp;
    }
    std::size_t visibleValuePanels() {
        std::size_t n = 0;
        for (const ValuePanel& p : form->panels) n += p.panel->isVisible();
        return n;
    }
    void expectDemoScreen() {
        for (std::size_t i = 0; i < std::size(demoScreenPanels); ++i) {
            SCOPED_TRACE(i + 1);
            expectAt(panelOf(demoScreenPanels[i]), static_cast<int>(i) + 1);
        }
        EXPECT_EQ(visibleValuePanels(), std::size(demoScreenPanels));
        EXPECT_FALSE(form->cdtc->isVisible());
        EXPECT_FALSE(form->dtc->isVisible());
        EXPECT_EQ(shown(PanelId::dtcc), "0");
        EXPECT_EQ(form->state.slotCount, 13);
    }
};

TEST_F(Demo, ScreenShowsFixedIdentityAndThirteenPanels) {
    const std::size_t sentBefore = box.sentBytes().size();
    startDemo();
    EXPECT_TRUE(form->state.demoMode);
    EXPECT_TRUE(form->Panel3->isVisible());
    EXPECT_FALSE(form->tamam->isVisible());
    EXPECT_TRUE(form->geri->isVisible());
    EXPECT_EQ(form->pro->Value(), "ISO9141-2");
    EXPECT_EQ(form->tip->Value(), "EOBD");
    EXPECT_EQ(form->motor->Value(), "Diesel");
    EXPECT_EQ(form->cip->Value(), "2600 v1.06");
    EXPECT_EQ(form->dis1->OnColor(), clLime);
    EXPECT_EQ(form->dis1->Value(), form->state.menuTexts[12]);
    EXPECT_EQ(form->dis4->Value(), form->state.menuTexts[15]);
    expectDemoScreen();
    runTicks(3);
    EXPECT_EQ(box.sentBytes().size(), sentBefore);  // the demo never talks to the box
}

TEST_F(Demo, ReadingsAreTheGeneratorsDrawsAndUntickedOnesDrawNothing) {
    startDemo();
    form->panel(PanelId::rpm).check->setChecked(false);
    form->panel(PanelId::baro).check->setChecked(false);
    DemoRandom reference;
    for (int tick = 0; tick < 3; ++tick) {
        runTicks(1);
        for (const DemoDraw& r : demoDraws) {
            SCOPED_TRACE(static_cast<int>(r.panel));
            if (r.panel == PanelId::rpm || r.panel == PanelId::baro) {
                EXPECT_EQ(shown(r.panel), "----");
            } else {
                EXPECT_EQ(shown(r.panel), formatFixed(reference.below(r.range), 4, r.decimals));
            }
        }
    }
    EXPECT_EQ(pauses, (std::vector<int>{500, 500, 500}));
    // The air flow shows its one decimal: a draw of 261 as "261.0".
    EXPECT_NE(shown(PanelId::maf).find('.'), std::string::npos);

    form->panel(PanelId::rpm).check->setChecked(true);
    form->panel(PanelId::baro).check->setChecked(true);
    runTicks(1);
    for (const DemoDraw& r : demoDraws) {
        SCOPED_TRACE(static_cast<int>(r.panel));
        EXPECT_EQ(shown(r.panel), formatFixed(reference.below(r.range), 4, r.decimals));
    }
}

TEST_F(Demo, LampMarkerAndOneCodeComeOnTheTwentyFirstTickAndClearResets) {
    startDemo();
    runTicks(20);
    EXPECT_FALSE(lampAndMarkerShown());
    EXPECT_EQ(shown(PanelId::dtcc), "0");
    runTicks(1);
    EXPECT_TRUE(lampAndMarkerShown());
    EXPECT_EQ(shown(PanelId::dtcc), "1");
    EXPECT_EQ(form->state.demoTicks, 0);

    // The lamp opens the demo code; Clear there hides the lamp and restarts the count.
    form->onmiliclk();
    ASSERT_EQ(screenState(), ScreenState::demoCode);
    form->silbutonclick();
    EXPECT_EQ(screenState(), ScreenState::demoScreen);
    EXPECT_FALSE(lampAndMarkerShown());
    EXPECT_EQ(shown(PanelId::dtcc), "0");
    EXPECT_EQ(form->state.demoTicks, 0);
    runTicks(1 + 20);
    EXPECT_FALSE(lampAndMarkerShown());
    runTicks(1);
    EXPECT_TRUE(lampAndMarkerShown());
}

TEST_F(Demo, FreezeFrameShowsItsFixedReadingsAndBackRestoresTheScreen) {
    startDemo();
    runTicks(21);
    form->onffziclick();
    ASSERT_EQ(screenState(), ScreenState::demoFreeze);
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::demoFreezeShown);
    expectAt(*form->cdtc, 1);
    EXPECT_EQ(form->cdtcd->Value(), "P0100");
    const struct {
        PanelId panel;
        const char* text;
    } stored[] = {{PanelId::ect, "  80"}, {PanelId::rpm, "1234"}, {PanelId::speed, " 110"},
                  {PanelId::egr, "  66"}, {PanelId::fli, "  47"}, {PanelId::baro, "29.4"}};
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        SCOPED_TRACE(i);
        expectAt(panelOf(stored[i].panel), static_cast<int>(i) + 2);
        EXPECT_EQ(shown(stored[i].panel), stored[i].text);
    }
    EXPECT_EQ(visibleValuePanels(), 6u);
    EXPECT_FALSE(lampAndMarkerShown());
    EXPECT_TRUE(form->geri->isVisible());
    EXPECT_EQ(form->dis1->Value(), form->state.menuTexts[20]);
    runTicks(2);  // a state without a step
    EXPECT_EQ(screenState(), ScreenState::demoFreezeShown);

    form->gericlick();
    EXPECT_EQ(screenState(), ScreenState::demoScreen);
    runTicks(1);
    expectDemoScreen();
}

TEST_F(Demo, TroubleCodeShowsTheLineOfP0100) {
    writeDtcTexts();
    startDemo();
    form->onmiliclk();
    EXPECT_TRUE(form->dtc->isVisible());
    runTicks(2);
    EXPECT_EQ(screenState(), ScreenState::demoCode);
    EXPECT_EQ(form->ekd1->Value(), "P0100 Mass air flow sensor circuit");
    EXPECT_EQ(form->ekd2->Value(), " ");
    form->geributonclick();
    EXPECT_EQ(screenState(), ScreenState::demoScreen);
    runTicks(1);
    expectDemoScreen();
}

TEST_F(Demo, TroubleCodeWithoutItsLineOrWithoutTheFile) {
    startDemo();
    form->onmiliclk();
    runTicks(1);
    EXPECT_EQ(messages.errors, (std::vector<std::string>{"File not found."}));
    EXPECT_EQ(screenState(), ScreenState::demoCode);

    writeFile("DTCtexts.txt", "P0101 another code\r\n");
    runTicks(1);
    EXPECT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(form->ekd1->Value(), "P0100" + form->state.dtcTemplate.substr(5));
}

TEST_F(Demo, BackLeadsToTheStartScreenAndTheLiveStatesAfterIt) {
    startDemo();
    runTicks(1);
    form->gericlick();
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    runTicks(1);
    EXPECT_FALSE(form->state.demoMode);
    form->onmiliclk();
    EXPECT_EQ(screenState(), ScreenState::readCodes);
    form->onffziclick();
    EXPECT_EQ(screenState(), ScreenState::freezeBitmaps);
}

// Live data seen first, then the demo: only the demo's own panels remain.
TEST_F(Demo, EnteringAfterLiveDataHidesTheLivePanels) {
    reachLiveData();
    ASSERT_TRUE(panelOf(PanelId::o2b1s1).isVisible());
    goToState(ScreenState::noConnection);
    runTicks(1);
    startDemo();
    expectDemoScreen();
    EXPECT_FALSE(panelOf(PanelId::o2b1s1).isVisible());
}

}  // namespace
