#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "diag/car_fixture.h"

namespace {

using P = PanelId;

class LivePoll : public CarFixture {
protected:
    // The car answers `pid` with fixed bytes.
    void answer(std::uint8_t pid, std::vector<std::uint8_t> bytes) {
        box.vehicle().mode1Pids.insert(pid);
        box.vehicle().mode1Values[pid] = sim::fixedValue(std::move(bytes));
    }
    // The car stops answering `pid`, though the bitmaps still name it.
    void stopAnswering(std::uint8_t pid) { box.vehicle().mode1Pids.erase(pid); }
    std::size_t requests(std::uint8_t pid) { return box.requestCount(1, pid); }
};

struct ShownCase {
    std::uint8_t pid;
    std::uint8_t a;
    std::uint8_t b;
    P panel;
    const char* text;
};

// One example or more for every row with a display, read through the whole request path.
const ShownCase shownCases[] = {
    {0x04, 255, 0, P::load, " 100"},      {0x04, 128, 0, P::load, "  50"},
    {0x05, 0, 0, P::ect, " -40"},         {0x06, 0, 0, P::stft1, "-100"},
    {0x07, 144, 0, P::ltft1, " 13"},      {0x08, 16, 0, P::stft2, "-88"},
    {0x09, 255, 0, P::ltft2, " 99"},      {0x0A, 255, 0, P::frp, "7.65"},
    {0x0B, 101, 0, P::map, " 101"},       {0x0C, 0x1A, 0xF8, P::rpm, "1726"},
    {0x0C, 0xFF, 0xFF, P::rpm, "16384"},  {0x0D, 50, 0, P::speed, "  50"},
    {0x0E, 127, 0, P::adv, "-1"},         {0x0E, 129, 0, P::adv, " 1"},
    {0x0F, 0, 0, P::iat, " -40"},         {0x10, 0, 125, P::maf, " 1.3"},
    {0x10, 0xFF, 0xFF, P::maf, "655.4"},  {0x11, 128, 0, P::app, "  50"},
    {0x14, 90, 0xFF, P::o2b1s1, "0.450"}, {0x15, 255, 0xFF, P::o2b1s2, "1.275"},
    {0x18, 1, 0xFF, P::o2b2s1, "0.005"},  {0x19, 200, 0xFF, P::o2b2s2, "1.000"},
    {0x22, 0xFF, 0xFF, P::frp, "51.8"},   {0x23, 0x01, 0x2C, P::frp, "  30"},
    {0x2C, 255, 0, P::egr, " 100"},       {0x2F, 64, 0, P::fli, "  25"},
    {0x33, 99, 0, P::baro, "29.2"},
};

TEST_F(LivePoll, EachReadingShowsItsFormulaInItsFormat) {
    // The first data byte sits at index 5 on ISO 9141-2 and at index 7 on 29-bit CAN.
    for (sim::Vehicle car : {sim::petrolIso9141(), sim::dieselCan29()}) {
        useCar(car);
        form->link.protocolMask = car.protocolMask;
        for (const ShownCase& c : shownCases) {
            SCOPED_TRACE(testing::Message() << car.name << " PID " << std::hex << int(c.pid));
            answer(c.pid, {c.a, c.b});
            show(c.panel, "X");
            pollWith({c.pid});
            EXPECT_EQ(shown(c.panel), c.text);
        }
    }
}

TEST_F(LivePoll, MonitorStatusGivesCodeCountAndLamp) {
    box.vehicle().storedCodes = {0x0100, 0x0171, 0x0300};
    box.vehicle().milOn = true;
    pollWith({0x01});
    EXPECT_EQ(shown(P::dtcc), "   3");
    EXPECT_TRUE(lampShown());

    box.vehicle().storedCodes.clear();
    box.vehicle().milOn = false;
    pollWith({0x01});
    EXPECT_EQ(shown(P::dtcc), "   0");
    EXPECT_TRUE(lampHidden());
}

TEST_F(LivePoll, FreezeFrameCodeDrivesTheMarker) {
    box.vehicle().freezeCode = 0x0100;
    pollWith({0x02});
    EXPECT_EQ(form->state.freezeDtc, 0x0100);
    EXPECT_TRUE(markerShown());

    box.vehicle().freezeCode = 0;
    pollWith({0x02});
    EXPECT_EQ(form->state.freezeDtc, 0);
    EXPECT_TRUE(markerHidden());
}

TEST_F(LivePoll, NoSupportedPidSendsNothing) {
    const std::size_t sent = box.sentBytes().size();
    pollWith({});
    EXPECT_EQ(box.sentBytes().size(), sent);
    EXPECT_EQ(screenState(), ScreenState::livePoll);
}

// Rows 1 to 10 are refreshed, rows 11 to 25 keep their texts, and the next pass starts over
// from PID 01 rather than where this one stopped.
TEST_F(LivePoll, TimeOutEndsThePassAndTheNextStartsAtPid01) {
    connect();
    runTicks(1);
    const P before[] = {P::load, P::ect, P::stft1, P::ltft1, P::map};
    const P after[] = {P::rpm, P::speed, P::adv, P::iat, P::maf, P::app, P::o2b1s1, P::o2b1s2};
    for (P p : before) show(p, "X");
    for (P p : after) show(p, "X");
    box.options().noAnswer = sim::NoAnswer::silent;
    stopAnswering(0x0C);
    const std::size_t speedAsked = requests(0x0D);
    runTicks(1);
    for (P p : before) EXPECT_NE(shown(p), "X");
    for (P p : after) EXPECT_EQ(shown(p), "X");
    EXPECT_EQ(requests(0x0D), speedAsked);
    EXPECT_EQ(screenState(), ScreenState::livePoll);

    answer(0x0C, {0x0C, 0x30});
    const std::size_t commandsBefore = box.sentPerCommand().size();
    runTicks(1);
    ASSERT_GT(box.sentPerCommand().size(), commandsBefore);
    EXPECT_EQ(box.sentPerCommand()[commandsBefore], (std::vector<std::uint8_t>{2, 1, 0x01}));
    EXPECT_EQ(shown(P::rpm), " 780");
    for (P p : after) EXPECT_NE(shown(p), "X");
}

TEST_F(LivePoll, UntickedReadingShowsDashesWithoutARequest) {
    connect();
    tick(P::rpm, false);
    const std::size_t asked = requests(0x0C);
    runTicks(1);
    EXPECT_EQ(shown(P::rpm), "----");
    EXPECT_EQ(requests(0x0C), asked);
    EXPECT_EQ(requests(0x0D), 1u);  // the rows after it are still polled

    tick(P::rpm, true);
    runTicks(1);
    EXPECT_EQ(requests(0x0C), asked + 1);
    EXPECT_EQ(shown(P::rpm), " 780");
}

// A refusal carries no data: the reading keeps its text, the lamp and the marker stay as
// they are, and the pass goes on with the next row.
TEST_F(LivePoll, RefusedRequestLeavesItsReadingAlone) {
    answer(0x0E, {200});
    for (std::uint8_t pid : {0x01, 0x02, 0x0D}) stopAnswering(pid);
    show(P::dtcc, "X");
    show(P::speed, "X");
    form->mil->show();
    form->mili->show();
    form->ffz->show();
    form->ffzi->show();
    form->state.freezeDtc = 0x1234;
    form->link.replyData = {0, 0, 0, 0, 0, 0};
    pollWith({0x01, 0x02, 0x0D, 0x0E});
    EXPECT_EQ(shown(P::dtcc), "X");
    EXPECT_EQ(shown(P::speed), "X");
    EXPECT_TRUE(lampShown());
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(form->state.freezeDtc, 0x1234);
    EXPECT_EQ(shown(P::adv), "36");
}

// A complete frame that ends before the last data byte its reading uses holds an earlier
// frame's byte there: like a refusal, it leaves the reading's text, the lamp and the marker
// alone. A frame that reaches that byte is shown, whatever follows it.
TEST_F(LivePoll, FrameTooShortForItsReadingIsRefused) {
    const struct {
        std::uint8_t pid;
        std::vector<std::uint8_t> bytes;
        std::size_t dataBytes;  // how many of them the frame carries
        P panel;
        const char* text;
    } rows[] = {
        {0x0C, {0x1A, 0xF8}, 1, P::rpm, "X"}, {0x0C, {0x1A, 0xF8}, 2, P::rpm, "1726"},
        {0x10, {0x00, 0x7D}, 1, P::maf, "X"}, {0x23, {0x01, 0x2C}, 1, P::frp, "X"},
        {0x22, {0x03, 0xE8}, 1, P::frp, "X"}, {0x22, {0x03, 0xE8}, 2, P::frp, " 0.8"},
        {0x0D, {0x32}, 1, P::speed, "  50"},  {0x01, {}, 1, P::dtcc, "   3"},
    };
    for (const sim::Vehicle& car : {sim::petrolIso9141(), sim::dieselCan29()}) {
        useCar(car);
        box.vehicle().storedCodes = {0x0100, 0x0171, 0x0300};  // PID 01: A = 0x83
        form->link.protocolMask = car.protocolMask;
        const std::size_t first = car.protocolMask < 256 ? 5 : 7;
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << car.name << " PID " << std::hex << int(row.pid)
                                            << " ending after " << row.dataBytes);
            answer(row.pid, row.bytes);
            show(row.panel, "X");
            box.armFault({.kind = sim::FaultKind::shortFrame,
                          .value = static_cast<std::uint8_t>(first + row.dataBytes)});
            pollWith({row.pid});
            EXPECT_EQ(shown(row.panel), row.text);
        }

        // The freeze-frame code is A and B: a frame ending at A keeps the code and the marker.
        form->state.freezeDtc = 0x1234;
        box.vehicle().freezeCode = 0;
        form->ffz->show();
        form->ffzi->show();
        box.armFault(
            {.kind = sim::FaultKind::shortFrame, .value = static_cast<std::uint8_t>(first + 1)});
        pollWith({0x02});
        EXPECT_EQ(form->state.freezeDtc, 0x1234);
        EXPECT_TRUE(markerShown());
    }
}

// A reading whose panel got no slot is still polled, and the three fuel pressure PIDs
// share one display, which ends each pass with the last of them.
TEST_F(LivePoll, SharedFuelPressureDisplayShowsTheLastPid) {
    answer(0x0A, {10});
    answer(0x22, {0x00, 0x64});
    answer(0x23, {0x01, 0x2C});
    pollWith({0x0A, 0x22, 0x23});
    EXPECT_EQ(shown(P::frp), "  30");
    EXPECT_EQ(requests(0x0A), 1u);
    EXPECT_EQ(requests(0x22), 1u);
}

TEST_F(LivePoll, PetrolCarShowsLiveValuesAfterConnecting) {
    connect();
    runTicks(1);
    EXPECT_EQ(shown(P::dtcc), "   1");
    EXPECT_TRUE(lampShown());
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(form->state.freezeDtc, 0x0100);
    EXPECT_EQ(shown(P::iat), "  25");
    EXPECT_EQ(shown(P::o2b1s2), "0.700");
}

}  // namespace

namespace {

// Readings that stopped coming: once a display has had no fresh value for two seconds it
// shows dashes, and the lamp shows that its state is unknown, until the car answers again.
class StaleReadings : public LivePoll {
protected:
    // On the live data screen of the petrol car, its first pass shown.
    StaleReadings() : carPids(box.vehicle().mode1Pids) {
        connect();
        runTicks(1);
    }
    // The readings the petrol car's pass shows.
    static constexpr P live[] = {P::dtcc, P::load, P::ect, P::rpm, P::iat, P::o2b1s2};

    void switchIgnitionOff() { box.vehicle().mode1Pids.clear(); }
    void switchIgnitionOn() { box.vehicle().mode1Pids = carPids; }
    // The lamp shown greyed: its state unknown, and a click on it leads nowhere.
    bool lampUnknown() { return lampShown() && !form->mili->isEnabled(); }

    const std::set<std::uint8_t> carPids;
};

// The car stops answering, by refusing every request (the ignition off: the interface box
// says no data) or by silence (each pass ends at its first request, after its time-out): the
// values stay while they are young, then every reading shows dashes, also those the
// shortened passes no longer reach.
TEST_F(StaleReadings, ACarThatStopsAnsweringIsDashed) {
    for (const sim::NoAnswer way : {sim::NoAnswer::refuse, sim::NoAnswer::silent}) {
        SCOPED_TRACE(way == sim::NoAnswer::refuse ? "refused" : "silent");
        box.options().noAnswer = sim::NoAnswer::refuse;
        switchIgnitionOn();
        runTicks(1);
        std::map<P, std::string> before;
        for (P p : live) before[p] = shown(p);
        ASSERT_TRUE(lampShown());

        box.options().noAnswer = way;
        switchIgnitionOff();
        runTicks(1);
        for (P p : live) EXPECT_EQ(shown(p), before[p]) << "still young";
        EXPECT_TRUE(lampShown() && form->mili->isEnabled());

        box.advanceMs(2000);
        runTicks(1);
        for (P p : live) EXPECT_EQ(shown(p), "----");
        EXPECT_TRUE(lampUnknown());
    }
}

// Two seconds after the last fresh answer, not before.
TEST_F(StaleReadings, DashedAtTwoSeconds) {
    answer(0x0D, {50});
    pollWith({0x0D});
    ASSERT_EQ(shown(P::speed), "  50");
    const double answeredAt = box.nowMs();
    stopAnswering(0x0D);
    box.advanceMs(1900);
    pollWith({0x0D});
    ASSERT_LT(box.nowMs(), answeredAt + 2000);
    EXPECT_EQ(shown(P::speed), "  50");
    box.advanceMs(answeredAt + 2000 - box.nowMs());
    pollWith({0x0D});
    EXPECT_EQ(shown(P::speed), "----");
}

// Answers again: each reading shows its value from the pass that got it, the lamp its state.
TEST_F(StaleReadings, AFreshAnswerReplacesTheDashes) {
    switchIgnitionOff();
    box.advanceMs(2000);
    runTicks(1);
    ASSERT_EQ(shown(P::rpm), "----");
    ASSERT_TRUE(lampUnknown());

    switchIgnitionOn();
    runTicks(1);
    EXPECT_EQ(shown(P::rpm), " 780");
    EXPECT_EQ(shown(P::dtcc), "   1");
    EXPECT_TRUE(lampShown() && form->mili->isEnabled());

    // A lamp that was off goes unknown as well, and comes back hidden.
    box.vehicle().milOn = false;
    box.vehicle().storedCodes.clear();
    runTicks(1);
    ASSERT_TRUE(lampHidden());
    switchIgnitionOff();
    box.advanceMs(2000);
    runTicks(1);
    EXPECT_TRUE(lampUnknown());
    switchIgnitionOn();
    runTicks(1);
    EXPECT_TRUE(lampHidden());
}

// Only the reading that stopped is dashed; one that answers in every pass stays live however
// long the pass takes (a slow link: every answer 300 ms late makes passes of seconds).
TEST_F(StaleReadings, OnlyTheReadingThatStoppedIsDashed) {
    box.options().slowAnswerUs = 300'000;
    stopAnswering(0x0C);
    for (int i = 0; i < 3; ++i) runTicks(1);
    ASSERT_GT(box.nowMs(), 4000.0);
    EXPECT_EQ(shown(P::rpm), "----");
    for (P p : {P::dtcc, P::load, P::ect, P::iat, P::o2b1s2}) EXPECT_NE(shown(p), "----");
    EXPECT_TRUE(lampShown() && form->mili->isEnabled());
}

// Values are aged only on the screen that polls them: a new visit of the live data screen,
// with the car silent, shows dark displays, not dashes; and the lamp greyed by a silent car
// is an ordinary lamp again on the start screen and in the demo.
TEST_F(StaleReadings, ANewVisitStartsDarkAndTheDemoIsUntouched) {
    switchIgnitionOff();
    box.advanceMs(2000);
    runTicks(1);
    ASSERT_TRUE(lampUnknown());

    form->gericlick();
    runTicks(1);
    EXPECT_TRUE(lampHidden());
    goToState(ScreenState::liveLayout);
    runTicks(1);
    box.advanceMs(2000);
    runTicks(2);
    for (P p : live) EXPECT_EQ(shown(p), "") << static_cast<int>(p);

    goToState(ScreenState::demoScreen);
    for (int i = 0; i < 25; ++i) runTicks(1);
    EXPECT_TRUE(lampShown() && form->mili->isEnabled());
}

}  // namespace
