// The trouble-code panel's pages on a simulated car: every stored code three at a time, the
// pending codes, the readiness monitors, the vehicle's identity; the count display's click;
// a clear the car refuses; the demo's pages.
#include "diag/codepages.h"

#include <gtest/gtest.h>

#include "diag/car_fixture.h"

namespace {

using Rows = std::vector<std::string>;

class CodePages : public CarFixture {
protected:
    explicit CodePages(sim::Vehicle car = sim::sevenCodes()) : CarFixture(std::move(car)) {
        form->state.dtcTemplate = "P0000 -";
    }
    CodePages(sim::Vehicle car, sim::ElmOptions elm) : CarFixture(std::move(car), std::move(elm)) {
        form->state.dtcTemplate = "P0000 -";
    }
    Rows rows() const {
        return {form->ekd1->Value(), form->ekd2->Value(), form->ekd3->Value(), form->ekd4->Value()};
    }
    // A tick after the click: the page is read and shown.
    void clickLamp() {
        form->onmiliclk();
        runTicks(1);
    }
    void clickCount() {
        form->ondtccountclick();
        runTicks(1);
    }
    void turn() {
        form->ileributonclick();
        runTicks(1);
    }
    bool pageButtonShown() const { return form->ileribut->isVisible(); }
    std::size_t requests(std::uint8_t mode, std::uint8_t pid = noPid) {
        return box.requestCount(mode, pid);
    }
};

// The seven codes of the car, as their template rows.
const Rows storedPages[] = {
    {"P0100 -", "P0171 -", "P0300 -", "Stored codes 1-3 of 7"},
    {"P0301 -", "P0420 -", "P0442 -", "Stored codes 4-6 of 7"},
    {"P0505 -", " ", " ", "Stored codes 7-7 of 7"},
};

TEST_F(CodePages, EveryPageInTurnAndBackToTheFirst) {
    for (const std::uint16_t mask : {1, 8, 32, 128, 512}) {
        SCOPED_TRACE(testing::Message() << "protocol " << mask);
        box.vehicle() = sim::sevenCodes();
        box.vehicle().protocolMask = mask;
        reachLiveData();
        clickLamp();
        EXPECT_EQ(screenState(), ScreenState::codesShown);
        EXPECT_TRUE(pageButtonShown());
        EXPECT_EQ(rows(), storedPages[0]);
        EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{0x0100, 0x0171, 0x0300}));
        const std::size_t storedAsked = requests(3);
        turn();
        EXPECT_EQ(rows(), storedPages[1]);
        turn();
        EXPECT_EQ(rows(), storedPages[2]);
        EXPECT_EQ(requests(3), storedAsked);  // paging asks nothing

        const std::size_t pendingAsked = requests(7);
        const std::size_t vinAsked = requests(9, 0x02);
        turn();
        EXPECT_EQ(rows(), (Rows{"P0302 -", "P0455 -", " ", "Pending codes 1-2 of 2"}));
        EXPECT_EQ(requests(7), pendingAsked + 1);
        turn();
        // Misfire, catalyst, evaporative system and oxygen sensor not complete.
        EXPECT_EQ(rows(),
                  (Rows{"MIS   INC   FUEL  OK    CCM   OK    CAT   INC",
                        "EVAP  INC   O2S   INC   HTR   OK", " ", "Monitors not complete: 4"}));
        turn();
        EXPECT_EQ(rows(), (Rows{"VIN   VF7PETROL0M000042", "CALID PETROL-ECU-0106", " ",
                                "Vehicle identity"}));
        EXPECT_EQ(requests(9, 0x02), vinAsked + 1);
        EXPECT_EQ(requests(9, 0x04), requests(9, 0x00));
        turn();
        EXPECT_EQ(screenState(), ScreenState::codesShown);
        EXPECT_EQ(rows(), storedPages[0]);
        EXPECT_EQ(requests(3), storedAsked + 1);  // the first page is read again
        EXPECT_TRUE(pageButtonShown());

        form->geributonclick();
        runTicks(1);
        EXPECT_FALSE(form->dtc->isVisible());
    }
}

TEST_F(CodePages, ThreeCodesOrFewerByTheLampLookAsBefore) {
    for (std::size_t n = 0; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::uint16_t> three{0x0100, 0x0171, 0x0300};
        box.vehicle().storedCodes.assign(three.begin(), three.begin() + static_cast<long>(n));
        reachLiveData();
        clickLamp();
        EXPECT_EQ(screenState(), ScreenState::codesShown);
        EXPECT_FALSE(pageButtonShown());
        EXPECT_EQ(form->ekd4->Value(), " ");
        EXPECT_EQ(form->ekd1->Value(), n >= 1 ? "P0100 -" : " ");
        EXPECT_EQ(form->ekd3->Value(), n >= 3 ? "P0300 -" : " ");
        form->geributonclick();
    }
}

// The count display opens the panel with its pages whether or not the lamp is lit; a car
// without codes says so, and a page the car does not answer says it is not supported.
TEST_F(CodePages, CountDisplayOpensThePagesOfACarWithoutCodes) {
    sim::Vehicle& car = box.vehicle();
    car.storedCodes.clear();
    car.pendingCodes.clear();
    car.milOn = false;
    car.vin.clear();
    car.calibrationIds.clear();
    reachLiveData();
    car.mode1Pids.erase(0x01);  // from now on the car refuses PID 01
    EXPECT_TRUE(lampHidden());
    ASSERT_TRUE(form->panel(PanelId::dtcc).panel->isVisible());
    clickCount();
    EXPECT_TRUE(form->dtc->isVisible());
    EXPECT_TRUE(pageButtonShown());
    EXPECT_EQ(rows(), (Rows{" ", " ", " ", "No stored codes"}));
    turn();
    EXPECT_EQ(rows(), (Rows{" ", " ", " ", "No pending codes"}));
    turn();
    EXPECT_EQ(rows(), (Rows{"Not supported by this car", " ", " ", "Readiness monitors"}));
    turn();
    EXPECT_EQ(rows(), (Rows{"Not supported by this car", " ", " ", "Vehicle identity"}));
    EXPECT_EQ(requests(9, 0x02), 0u);
}

// A page whose request times out is asked again on the next tick; the rows of the page
// before are not left on screen meanwhile.
TEST_F(CodePages, PageThatGetsNoAnswerIsAskedAgain) {
    box.vehicle().storedCodes = {0x0100};
    reachLiveData();
    clickCount();
    turn();  // the pending codes
    ASSERT_EQ(form->ekd4->Value(), "Pending codes 1-2 of 2");
    sim::Fault silent;
    silent.kind = sim::FaultKind::silence;
    silent.byteIndex = sim::answer::ack;
    box.armFault(silent);
    turn();
    EXPECT_EQ(screenState(), ScreenState::readPage);
    EXPECT_EQ(rows(), (Rows{" ", " ", " ", " "}));
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(form->ekd4->Value(), "Monitors not complete: 4");
}

TEST_F(CodePages, DieselMonitorsAndTwoCalibrationIds) {
    useCar(sim::dieselCan29());
    reachLiveData();
    clickCount();
    EXPECT_EQ(form->ekd4->Value(), "Stored codes 1-3 of 3");
    EXPECT_EQ(form->ekd3->Value(), "P0401 -");
    turn();
    EXPECT_EQ(rows(), (Rows{" ", " ", " ", "No pending codes"}));
    turn();
    EXPECT_EQ(rows(), (Rows{"MIS   OK    FUEL  OK    CCM   OK    NMHC  OK",
                            "NOX   INC   BOOST OK    EGS   OK    PM    INC", "EGR   OK",
                            "Monitors not complete: 2"}));
    turn();
    EXPECT_EQ(rows(), (Rows{"VIN   WDB9066331S000087", "CALID DIESEL-CAL-4711",
                            "CALID DIESEL-TCM-0815", "Vehicle identity"}));
}

// Clear: a car that clears goes back to live data as before; a refusal, or no answer,
// keeps the panel open with the reason on the fourth row.
TEST_F(CodePages, RefusedClearSaysWhy) {
    struct Row {
        bool running;
        bool silent;
        const char* why;
    };
    const Row cases[] = {
        // The request reached the car, which cleared; its answer was lost on the way.
        {false, true, "Not cleared: no answer from the car"},
        {true, false, "Not cleared: stop engine, leave ignition on"},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.why);
        box.vehicle().storedCodes = sim::sevenCodes().storedCodes;
        box.vehicle().engineRunning = c.running;
        reachLiveData();
        clickLamp();
        if (c.silent) {
            sim::Fault silent;
            silent.kind = sim::FaultKind::silence;
            silent.byteIndex = sim::answer::status;
            box.armFault(silent);
        }
        form->silbutonclick();
        runTicks(1);
        EXPECT_EQ(screenState(), ScreenState::codesShown);
        EXPECT_TRUE(form->dtc->isVisible());
        EXPECT_EQ(rows(), (Rows{"P0100 -", "P0171 -", "P0300 -", c.why}));
        form->geributonclick();
        box.vehicle().engineRunning = false;
    }
    EXPECT_EQ(box.vehicle().storedCodes.size(), 7u);  // the running engine kept them
    // A refusal the box reports without a frame.
    reachLiveData();
    clickLamp();
    sim::Fault refuse;
    refuse.kind = sim::FaultKind::refuse;
    refuse.byteIndex = sim::answer::status;
    refuse.value = sim::statusNoData;
    box.armFault(refuse);
    form->silbutonclick();
    runTicks(1);
    EXPECT_EQ(form->ekd4->Value(), "Not cleared: refused by the car");

    form->silbutonclick();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::liveLayout);
    EXPECT_TRUE(box.vehicle().storedCodes.empty());
}

// The same pages through an ELM327 adapter (the gearbox answering too): the codes of several
// K-line frames and of an assembled CAN answer, the VIN over several frames, and the reason
// of a refused clear.
class ElmCodePages : public CodePages {
protected:
    ElmCodePages() : CodePages(sim::sevenCodes(), elmWithGearbox()) {}
    static sim::ElmOptions elmWithGearbox() {
        sim::ElmOptions elm;
        elm.secondEcu = true;
        return elm;
    }
};

TEST_F(ElmCodePages, EveryPageThroughTheAdapter) {
    for (const std::uint16_t mask : {1, 8, 32, 128, 512}) {
        SCOPED_TRACE(testing::Message() << "protocol " << mask);
        box.vehicle() = sim::sevenCodes();
        box.vehicle().protocolMask = mask;
        form->link.reopenPort(0);
        reachLiveData();
        clickLamp();
        EXPECT_EQ(rows(), storedPages[0]);
        turn();
        turn();
        EXPECT_EQ(rows(), storedPages[2]);
        turn();
        EXPECT_EQ(rows(), (Rows{"P0302 -", "P0455 -", " ", "Pending codes 1-2 of 2"}));
        turn();
        EXPECT_EQ(form->ekd4->Value(), "Monitors not complete: 4");
        turn();
        EXPECT_EQ(rows(), (Rows{"VIN   VF7PETROL0M000042", "CALID PETROL-ECU-0106", " ",
                                "Vehicle identity"}));

        box.vehicle().engineRunning = true;
        form->silbutonclick();
        runTicks(1);
        EXPECT_EQ(screenState(), ScreenState::codesShown);
        EXPECT_EQ(form->ekd4->Value(), "Not cleared: stop engine, leave ignition on");
        form->geributonclick();
    }
}

class DemoPages : public CodePages {
protected:
    DemoPages() {
        writeDtcTexts();
        goToState(ScreenState::demoScreen);
        runTicks(2);
    }
};

TEST_F(DemoPages, EveryKindWithFixedContent) {
    form->ondtccountclick();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::demoCode);
    EXPECT_TRUE(pageButtonShown());
    EXPECT_EQ(rows(),
              (Rows{"P0100 Mass air flow sensor circuit", " ", " ", "Stored codes 1-1 of 1"}));
    turn();
    EXPECT_EQ(screenState(), ScreenState::demoPageShown);
    EXPECT_EQ(form->ekd1->Value().substr(0, 6), "P0401 ");
    EXPECT_EQ(form->ekd4->Value(), "Pending codes 1-1 of 1");
    turn();
    EXPECT_EQ(form->ekd4->Value(), "Monitors not complete: 2");
    EXPECT_EQ(form->ekd2->Value().substr(0, 9), "NOX   INC");
    turn();
    EXPECT_EQ(rows(),
              (Rows{"VIN   VF1DEM0CAR0000001", "CALID DEMO-CAL-0106", " ", "Vehicle identity"}));
    turn();
    EXPECT_EQ(screenState(), ScreenState::demoCode);
    EXPECT_EQ(form->ekd1->Value(), "P0100 Mass air flow sensor circuit");

    // Back to the demo; the lamp then opens the code alone, as before, without pages.
    form->geributonclick();
    runTicks(1);
    turn();
    form->geributonclick();
    runTicks(1);
    form->onmiliclk();
    runTicks(1);
    EXPECT_FALSE(pageButtonShown());
    EXPECT_EQ(rows(), (Rows{"P0100 Mass air flow sensor circuit", " ", " ", " "}));
    EXPECT_TRUE(box.requestCount(1, 0x01) == 0);  // the demo asks the car nothing
}

}  // namespace
