#include <QEvent>
#include <algorithm>
#include <functional>
#include <vector>

#include "diag/car_fixture.h"

namespace {

using sim::Fault;
using sim::FaultKind;

struct CarCase {
    const char* name;
    std::function<void(sim::SimulatedBox&)> setUp;
    ScreenState screen;
    const char* cip;
    const char* pro;
    const char* tip;
    const char* motor;
};

class Connect : public CarFixture {
protected:
    Connect() = default;
    explicit Connect(sim::ElmOptions elm) : CarFixture(sim::petrolIso9141(), std::move(elm)) {}
    std::string cip() { return form->cip->Value(); }
    std::string pro() { return form->pro->Value(); }
    std::string tip() { return form->tip->Value(); }
    std::string motor() { return form->motor->Value(); }

    // From the start screen through OK on the connect screen, with the car set up as the
    // case says: the screen it settles on and the four identification fields.
    void connectAndExpect(const CarCase& c) {
        c.setUp(box);
        goToState(ScreenState::startScreen);
        connect();
        runTicks(2);
        EXPECT_EQ(screenState(), c.screen);
        EXPECT_EQ(cip(), c.cip);
        EXPECT_EQ(pro(), c.pro);
        EXPECT_EQ(tip(), c.tip);
        EXPECT_EQ(motor(), c.motor);
    }
};

void silentBox(sim::SimulatedBox& box) {
    Fault silence;
    silence.kind = FaultKind::silence;
    silence.command = 0;
    box.armFault(silence);
}

// Every ready-made car from OK on the connect screen to the screen it settles on.
TEST_F(Connect, EachCarEndsOnItsScreenWithItsTexts) {
    const CarCase cases[] = {
        {"petrol ISO 9141-2", [](auto& b) { b.vehicle() = sim::petrolIso9141(); },
         ScreenState::livePoll, "2600 v1.06", "ISO9141-2", "EOBD", "Benzin"},
        {"diesel CAN 29-bit", [](auto& b) { b.vehicle() = sim::dieselCan29(); },
         ScreenState::livePoll, "2600 v1.06", "CAN 29/500", "EOBD", "Diesel"},
        // Fifteen panels fill the grid before the oxygen sensors and the rail pressure come,
        // so the fuel field keeps the start screen's blank.
        {"J1850 every PID", [](auto& b) { b.vehicle() = sim::j1850AllPids(); },
         ScreenState::livePoll, "2600 v1.06", "J1850 VPWM  ", "OBDII", " "},
        {"box without a car", [](auto& b) { b.vehicle() = sim::noCar(); }, ScreenState::noVehicle,
         "2600 v1.06", " ", " ", " "},
        {"no box", silentBox, ScreenState::noConnection, " ", " ", " ", " "},
    };
    for (const CarCase& c : cases) {
        SCOPED_TRACE(c.name);
        box.clearFaults();
        connectAndExpect(c);
        // Only the no-connection screen offers OK (to the demo) again.
        EXPECT_EQ(form->tamam->isHidden(), c.screen != ScreenState::noConnection);
    }
}

TEST_F(Connect, LiveScreenShowsTheValueAreaAndBackWithTheWaitingTexts) {
    connect();
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    EXPECT_FALSE(form->Panel3->isHidden());
    EXPECT_FALSE(form->geri->isHidden());
    EXPECT_EQ(form->dis1->Value(), form->state.menuTexts[16]);
    EXPECT_EQ(form->dis4->Value(), form->state.menuTexts[19]);
}

TEST_F(Connect, NoBoxLeavesTheChipFieldAndSendsNoIdentityCommands) {
    silentBox(box);
    pressOkToConnect();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::noConnection);
    EXPECT_EQ(cip(), " ");
    // The presence command went out, then only the search for an adapter at each of its
    // rates; no identity command.
    const std::vector<std::vector<std::uint8_t>> probes(7, {'A', 'T', 'I', '\r'});
    const auto& sent = box.sentPerCommand();
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(sent[sent.size() - 8], std::vector<std::uint8_t>{3});
    EXPECT_EQ(std::vector(sent.end() - 7, sent.end()), probes);
    EXPECT_EQ(box.speed(), 9600u) << "the box's rate again for the next ping";
}

// An ELM327 adapter instead of the box: found without any setting, identified as its chip
// and version, and the car's screens as with the box.
class ConnectElm : public Connect {
protected:
    ConnectElm() : Connect(sim::ElmOptions{}) {}
};

TEST_F(ConnectElm, AdapterIsFoundAndTheCarIdentified) {
    const CarCase cases[] = {
        {"CAN 11-bit", [](auto& b) { b.vehicle().protocolMask = 128; }, ScreenState::livePoll,
         " 327 v1.50", "CAN 11/500", "EOBD", "Benzin"},
        {"ISO 9141-2", [](auto& b) { b.vehicle().protocolMask = 1; }, ScreenState::livePoll,
         " 327 v1.50", "ISO9141-2", "EOBD", "Benzin"},
        {"adapter without a car", [](auto& b) { b.vehicle() = sim::noCar(); },
         ScreenState::noVehicle, " 327 v1.50", " ", " ", " "},
    };
    for (const CarCase& c : cases) {
        SCOPED_TRACE(c.name);
        connectAndExpect(c);
        EXPECT_EQ(box.speed(), 38400u);
    }
}

// The search for the adapter and its protocol search take seconds: the window is painted
// without its buttons right after the box's ping got no answer, before those waits.
TEST_F(ConnectElm, WindowIsPaintedBeforeTheSearch) {
    struct PaintTimes : QObject {
        sim::SimulatedBox* box = nullptr;
        std::vector<double> atMs;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) atMs.push_back(box->nowMs());
            return false;
        }
    } paints;
    paints.box = &box;
    box.vehicle().protocolMask = 128;
    pressOkToConnect();
    form->installEventFilter(&paints);
    const double startMs = box.nowMs();
    runTicks(1);
    form->removeEventFilter(&paints);
    ASSERT_EQ(screenState(), ScreenState::identify);
    ASSERT_GT(box.nowMs() - startMs, 1000.0);
    const bool paintedAfterThePing =
        std::any_of(paints.atMs.begin(), paints.atMs.end(),
                    [&](double ms) { return ms >= startMs + 100 && ms <= startMs + 150; });
    EXPECT_TRUE(paintedAfterThePing);
    EXPECT_TRUE(form->tamam->isHidden());
}

// A box that answers but finds no car: Back leads out of the otherwise dead end.
TEST_F(Connect, BoxWithoutACarOffersBackToTheStartScreen) {
    useCar(sim::noCar());
    pressOkToConnect();
    runTicks(3);
    EXPECT_EQ(screenState(), ScreenState::noVehicle);
    EXPECT_FALSE(form->geri->isHidden());
    EXPECT_TRUE(form->tamam->isHidden());
    EXPECT_EQ(cip(), "2600 v1.06");
    form->gericlick();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_TRUE(form->geri->isHidden());
}

// The cable pulled during live data and plugged back in: Back, OK, OK connects again without
// a restart. While it is still out the connect step says "no connection", with no "no port"
// box; a port that stayed healthy is never opened again.
TEST_F(Connect, ARepluggedBoxConnectsAgainWithoutARestart) {
    connect();
    runTicks(1);
    ASSERT_EQ(screenState(), ScreenState::livePoll);
    box.hangUp();
    runTicks(1);

    form->gericlick();
    pressOkToConnect();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::noConnection);
    EXPECT_EQ(box.reopenCalls(), 1u);

    box.replug();
    form->gericlick();
    pressOkToConnect();
    runTicks(4);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    EXPECT_EQ(box.reopenCalls(), 2u);

    form->gericlick();
    pressOkToConnect();
    runTicks(4);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    EXPECT_EQ(box.reopenCalls(), 2u) << "a healthy port is kept";
    EXPECT_EQ(box.openCalls(), 1u);
    EXPECT_TRUE(messages.shown.empty());
}

struct IdentityCase {
    const char* name;
    std::function<void(sim::Vehicle&)> change;
    const char* cip;
    const char* pro;
    const char* tip;
};

TEST_F(Connect, IdentityFieldsFollowTheBoxAndTheCar) {
    const IdentityCase cases[] = {
        {"older chip with a lone byte", [](auto& v) { v.loneChipByte = true; }, "2000 v1.06",
         "ISO9141-2", "EOBD"},
        {"version of four digits", [](auto& v) { v.firmwareVersion = 1000; }, "2600 v10.00",
         "ISO9141-2", "EOBD"},
        {"zero chip and version",
         [](auto& v) {
             v.chipNumber = 0;
             v.firmwareVersion = 0;
         },
         "   0 v0.00", "ISO9141-2", "EOBD"},
        {"ISO 9141-2 second word", [](auto& v) { v.protocolMask = 2; }, "2600 v1.06", "ISO9141-2",
         "EOBD"},
        {"two protocol bits", [](auto& v) { v.protocolMask = 3; }, "2600 v1.06", " ", "EOBD"},
        {"J1850 PWM", [](auto& v) { v.protocolMask = 16; }, "2600 v1.06", "j1850 PWM   ", "EOBD"},
        {"KWP2000 fast", [](auto& v) { v.protocolMask = 8; }, "2600 v1.06", "KWP2000 fast", "EOBD"},
        {"CAN 11/250", [](auto& v) { v.protocolMask = 64; }, "2600 v1.06", "CAN 11/250", "EOBD"},
        {"longest standard name", [](auto& v) { v.mode1Values[0x1C] = sim::fixedValue({9}); },
         "2600 v1.06", "ISO9141-2", "EOBD&OBD&OBDII"},
        {"standard 0", [](auto& v) { v.mode1Values[0x1C] = sim::fixedValue({0}); }, "2600 v1.06",
         "ISO9141-2", " "},
        {"standard 10", [](auto& v) { v.mode1Values[0x1C] = sim::fixedValue({10}); }, "2600 v1.06",
         "ISO9141-2", " "},
        {"standard 3", [](auto& v) { v.mode1Values[0x1C] = sim::fixedValue({3}); }, "2600 v1.06",
         "ISO9141-2", "OBD & OBDII"},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Vehicle car = sim::petrolIso9141();
        c.change(car);
        useCar(car);
        goToState(ScreenState::startScreen);
        connect();
        EXPECT_EQ(cip(), c.cip);
        EXPECT_EQ(pro(), c.pro);
        EXPECT_EQ(tip(), c.tip);
    }
}

// An earlier reply's bytes must not pass for the OBD standard when its request failed.
TEST_F(Connect, FailedStandardRequestKeepsTheField) {
    for (const sim::NoAnswer noAnswer : {sim::NoAnswer::refuse, sim::NoAnswer::silent}) {
        sim::Vehicle car = sim::petrolIso9141();
        car.mode1Pids.erase(0x1C);
        car.mode1Values.erase(0x1C);
        useCar(car);
        box.options().noAnswer = noAnswer;
        goToState(ScreenState::startScreen);
        pressOkToConnect();
        runTicks(1);
        form->link.replyData = {6, 0, 0, 0, 0, 0};
        runTicks(1);
        EXPECT_EQ(screenState(), ScreenState::supportedPids);
        EXPECT_EQ(tip(), " ");
    }
}

struct BitmapFailure {
    const char* name;
    sim::Vehicle car;
    FaultKind kind;
    std::size_t command;  // 1: the PID 00 request, 2: the PID 20 request
};

TEST_F(Connect, FailedBitmapRequestLeavesItsBytesZero) {
    const BitmapFailure cases[] = {
        {"PID 00 times out", sim::petrolIso9141(), FaultKind::silence, 1},
        {"PID 00 refused", sim::petrolIso9141(), FaultKind::refuse, 1},
        {"PID 20 times out", sim::dieselCan29(), FaultKind::silence, 2},
        {"PID 20 refused", sim::dieselCan29(), FaultKind::refuse, 2},
    };
    for (const BitmapFailure& c : cases) {
        SCOPED_TRACE(c.name);
        useCar(c.car);
        goToState(ScreenState::startScreen);
        pressOkToConnect();
        runTicks(2);  // connect and identify
        ASSERT_EQ(screenState(), ScreenState::supportedPids);
        form->link.replyData = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        Fault fault;
        fault.kind = c.kind;
        fault.byteIndex = sim::answer::status;
        fault.value = sim::statusNoData;
        fault.command = c.command;
        box.armFault(fault);
        runTicks(1);
        box.clearFaults();
        EXPECT_EQ(screenState(), ScreenState::liveLayout);
        std::array<std::uint8_t, 8> expected{};
        if (c.command == 2) {
            const auto all = sim::supportBitmaps(c.car.mode1Pids);
            std::copy(all.begin(), all.begin() + 4, expected.begin());
        }
        EXPECT_EQ(form->state.supportedPids, expected);
    }
}

TEST_F(Connect, SecondBitmapIsAskedForOnlyWhenPid20IsSupported) {
    connect();
    EXPECT_EQ(box.requestCount(1, 0x20), 0u);
    EXPECT_EQ(form->state.supportedPids, sim::supportBitmaps(box.vehicle().mode1Pids));

    useCar(sim::dieselCan29());
    goToState(ScreenState::startScreen);
    connect();
    EXPECT_EQ(box.requestCount(1, 0x20), 1u);
    EXPECT_EQ(form->state.supportedPids, sim::supportBitmaps(box.vehicle().mode1Pids));
}

// Coming back from the freeze frame: the freeze frame's bitmaps are replaced, not merged.
TEST_F(Connect, RereadingTheBitmapsClearsWhatWasThere) {
    connect();
    form->state.supportedPids.fill(0xFF);
    goToState(ScreenState::supportedPids);
    runTicks(1);
    EXPECT_EQ(form->state.supportedPids, sim::supportBitmaps(box.vehicle().mode1Pids));
    EXPECT_EQ(screenState(), ScreenState::liveLayout);
}

}  // namespace
