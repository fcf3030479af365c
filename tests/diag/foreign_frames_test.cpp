// Frames that do not answer the request they came for (garbled on the line, swapped bytes,
// another PID's answer, a negative answer): the screens show nothing of them.
#include <array>
#include <string>
#include <vector>

#include "diag/car_fixture.h"

namespace {

using P = PanelId;
using S = ScreenState;

// A byte of the frame put in place of the car's, counted from data byte A: -2 is the
// service byte, -1 the byte just ahead of A (the echoed PID in modes 1 and 2).
struct Garble {
    int fromA;
    std::uint8_t value;
};

struct FrameRow {
    const char* what;
    std::vector<Garble> garbles;
    bool shown;
};

std::size_t firstDataIndex(const sim::Vehicle& car) {
    return car.protocolMask < 256 ? 5 : 7;
}

void armGarbles(sim::SimulatedBox& box, const sim::Vehicle& car,
                const std::vector<Garble>& garbles) {
    for (const Garble& g : garbles) {
        sim::Fault f;
        f.kind = sim::FaultKind::replaceByte;
        f.byteIndex = sim::answer::frame(firstDataIndex(car) + g.fromA);
        f.value = g.value;
        box.armFault(f);
    }
}

class ForeignFrames : public CarFixture {};

// The speed request answered by a frame holding 1A F8: the speed's own frame shows 26, an
// engine-speed frame (1726 rpm) in its place must not.
TEST_F(ForeignFrames, LivePollKeepsTheReadingsText) {
    const FrameRow rows[] = {
        {"speed's own frame", {}, true},
        {"engine speed's frame", {{-1, 0x0C}}, false},
        {"freeze frame service", {{-2, 0x42}}, false},
        {"negative answer", {{-2, 0x7F}, {-1, 0x01}}, false},
        {"service and PID swapped", {{-2, 0x0D}, {-1, 0x41}}, false},
    };
    for (const sim::Vehicle& car : {sim::petrolIso9141(), sim::dieselCan29()}) {
        useCar(car);
        form->link.protocolMask = car.protocolMask;
        box.vehicle().mode1Values[0x0D] = sim::fixedValue({0x1A, 0xF8});
        for (const FrameRow& row : rows) {
            SCOPED_TRACE(car.name + ": " + row.what);
            show(P::speed, "X");
            form->state.supportedPids = sim::supportBitmaps({0x0D});
            goToState(S::livePoll);
            armGarbles(box, car, row.garbles);
            runTicks(1);
            EXPECT_EQ(shown(P::speed), row.shown ? "  26" : "X");
            EXPECT_EQ(screenState(), S::livePoll);
        }
    }
}

class ForeignCodeFrames : public CarFixture {
protected:
    ForeignCodeFrames() { form->state.dtcTemplate = "P0000 no description"; }
    std::vector<std::string> codeRows() const {
        return {form->ekd1->Value(), form->ekd2->Value(), form->ekd3->Value()};
    }
};

// The stored code P0100 answered in a frame whose service byte is not 43: no code on
// screen, and the next tick asks again and shows the car's code.
TEST_F(ForeignCodeFrames, TroubleCodeScreenShowsNoCodeAndAsksAgain) {
    const FrameRow rows[] = {
        {"the car's frame", {}, true},
        {"live data service", {{-2, 0x41}}, false},
        {"negative answer", {{-2, 0x7F}, {-1, 0x03}}, false},
        {"service swapped with the byte after it", {{-2, 0x01}, {-1, 0x43}}, false},
    };
    const std::vector<std::string> p0100{"P0100 no description", " ", " "};
    const std::vector<std::string> none{" ", " ", " "};
    for (const sim::Vehicle& car : {sim::petrolIso9141(), sim::dieselCan29()}) {
        useCar(car);
        box.vehicle().storedCodes = {0x0100};
        form->link.protocolMask = car.protocolMask;
        for (const FrameRow& row : rows) {
            SCOPED_TRACE(car.name + ": " + row.what);
            const std::size_t asked = box.requestCount(3, noPid);
            goToState(S::readCodes);
            armGarbles(box, car, row.garbles);
            runTicks(1);
            EXPECT_EQ(codeRows(), row.shown ? p0100 : none);
            EXPECT_EQ(screenState(), row.shown ? S::codesShown : S::readCodes);
            if (row.shown) continue;
            EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{}));
            runTicks(1);
            EXPECT_EQ(box.requestCount(3, noPid), asked + 2);
            EXPECT_EQ(codeRows(), p0100);
            EXPECT_EQ(screenState(), S::codesShown);
        }
    }
}

}  // namespace
