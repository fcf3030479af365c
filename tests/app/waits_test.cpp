// The waits of a step are cut into slices, the window painting between them; a sliced wait
// lasts its whole time-out and a sliced read gets what one undivided read gets.
#include "app/waits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "sim/simulator.h"
#include "support/form_fixture.h"

namespace {

struct Read {
    int timeoutMs;
    int answerAfterMs;  // when the box's presence answer comes after the ping
    bool gotByte;
    int slicesPassed;  // slices that ended without a byte before the read ended
};

void PrintTo(const Read& r, std::ostream* os) {
    *os << r.timeoutMs << " ms read, answer after " << r.answerAfterMs << " ms";
}

class SlicedRead : public ::testing::TestWithParam<Read> {};

sim::SimulatedBox pingedBox(int answerAfterMs) {
    sim::BoxOptions options;
    options.bytePeriodUs = 0;
    options.reactionUs = static_cast<std::uint32_t>(answerAfterMs) * 1000;
    sim::SimulatedBox box(sim::petrolIso9141(), options);
    box.openPort(0);
    box.writeByte(3);  // presence
    return box;
}

}  // namespace

TEST_P(SlicedRead, GetsWhatTheWholeReadGotAtTheSameMoment) {
    const Read r = GetParam();
    sim::SimulatedBox whole = pingedBox(r.answerAfterMs);
    const std::uint8_t expected = whole.readByte(static_cast<std::uint16_t>(r.timeoutMs));

    sim::SimulatedBox box = pingedBox(r.answerAfterMs);
    int between = 0;
    PaintingPort port(box, [&] { ++between; });
    const std::uint8_t got = port.readByte(static_cast<std::uint16_t>(r.timeoutMs));

    EXPECT_EQ(whole.timedOut(), !r.gotByte);
    EXPECT_EQ(port.timedOut(), whole.timedOut());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(box.nowUs(), whole.nowUs());
    EXPECT_EQ(between, r.slicesPassed);
}

INSTANTIATE_TEST_SUITE_P(ByteTimes, SlicedRead,
                         ::testing::Values(Read{100, 0, true, 0}, Read{100, 20, true, 0},
                                           Read{100, 21, true, 1}, Read{100, 99, true, 4},
                                           Read{100, 100, true, 4}, Read{100, 101, false, 4},
                                           Read{1000, 1001, false, 49}, Read{7, 7, true, 0},
                                           Read{7, 8, false, 0}, Read{0, 0, true, 0},
                                           Read{0, 1, false, 0}));

// A line that is gone fails each slice at once: the read ends when the line dropped.
TEST(SlicedReadOfADroppedLine, EndsWhenTheLineDropped) {
    sim::SimulatedBox box = pingedBox(500);
    box.advanceMs(10);
    box.hangUp();
    PaintingPort port(box, [] {});
    port.readByte(1000);
    EXPECT_TRUE(port.timedOut());
    EXPECT_EQ(box.nowMs(), 10.0);
}

TEST(SlicedPause, SlicesAddUpToThePause) {
    struct Case {
        int ms;
        std::vector<int> slices;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {1}}, Case{20, {20}}, Case{21, {20, 1}},
                          Case{500, std::vector<int>(25, 20)}}) {
        std::vector<int> slices;
        int between = 0;
        slicedPause(
            c.ms, [&](int ms) { slices.push_back(ms); }, [&] { ++between; });
        EXPECT_EQ(slices, c.slices) << c.ms << " ms";
        EXPECT_EQ(between, c.slices.empty() ? 0 : static_cast<int>(c.slices.size()) - 1)
            << c.ms << " ms";
    }
}

// A window changed before the pause is painted during it.
TEST(SlicedPause, TheWindowPaintsBetweenSlices) {
    class Painted : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(50, 50);
    window.show();
    QCoreApplication::processEvents();
    const int before = window.paints;

    window.update();
    int paintsDuringPause = -1;
    slicedPause(
        40, [&](int) { paintsDuringPause = window.paints; }, letWindowPaint);
    EXPECT_GT(paintsDuringPause, before);
}

// A live pass with a slow box: a reading shown early in the pass is painted while the later
// readings are still being asked for.
TEST_F(FormFixture, TheWindowPaintsWhileAStepWaitsForTheBox) {
    loadMenuTexts();
    goToState(ScreenState::connecting);
    for (int i = 0; i < 10 && screenState() != ScreenState::livePoll; ++i) runTicks(1);
    ASSERT_EQ(screenState(), ScreenState::livePoll);
    box.options().slowAnswerUs = 300'000;
    TSevenSegment* rpm = form->panel(PanelId::rpm).display;
    rpm->setValue("X");

    // How far the pass had got at each paint of the engine speed: first and last reading.
    struct Recorder : QObject {
        sim::SimulatedBox* box = nullptr;
        std::vector<std::pair<std::size_t, std::size_t>> paints;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                paints.emplace_back(box->requestCount(1, 0x01), box->requestCount(1, 0x15));
            return false;
        }
    } recorder;
    recorder.box = &box;
    rpm->installEventFilter(&recorder);
    const std::size_t firstAsked = box.requestCount(1, 0x01);
    const std::size_t lastAsked = box.requestCount(1, 0x15);

    runTicks(1);
    ASSERT_EQ(box.requestCount(1, 0x15), lastAsked + 1) << "one whole pass";
    EXPECT_TRUE(std::ranges::any_of(recorder.paints, [&](const auto& at) {
        return at.first == firstAsked + 1 && at.second == lastAsked;
    })) << "painted during the pass";
}
