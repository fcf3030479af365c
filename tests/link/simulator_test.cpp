// The simulated box and car: frames of each protocol family, the car's stored data, the
// virtual clock and the port behaviour other tests rely on.
#include "sim/simulator.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/Unit3.h"
#include "tests/link/boxsim_program.h"
#include "tests/support/temp_workdir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes frameOf(const BoxLink& link) {
    return Bytes(link.rxBuffer.begin(), link.rxBuffer.begin() + link.lastReply);
}

struct Car {
    explicit Car(sim::Vehicle v) : box(std::move(v)), link(box) {
        box.openPort(0);
        link.readBoxIdentity();
    }
    sim::SimulatedBox box;
    BoxLink link;
};

TEST(SimulatedCar, FramesOfEachProtocolFamily) {
    struct Row {
        std::uint16_t mask;
        Bytes frame;  // mode 1 PID 0D, speed 0x32
    };
    const Row rows[] = {
        {1, {0x48, 0x6B, 0x10, 0x41, 0x0D, 0x32, 0x43}},
        {4, {0x83, 0xF1, 0x10, 0x41, 0x0D, 0x32, 0x04}},
        {16, {0x41, 0x6B, 0x10, 0x41, 0x0D, 0x32, 0xF6}},  // J1850: CRC-8 last
        {32, {0x48, 0x6B, 0x10, 0x41, 0x0D, 0x32, 0xBA}},
        {64, {0x07, 0xE8, 0x03, 0x41, 0x0D, 0x32, 0, 0, 0, 0}},
        {512, {0x18, 0xDA, 0xF1, 0x10, 0x03, 0x41, 0x0D, 0x32, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        sim::Vehicle v = sim::j1850AllPids();
        v.protocolMask = row.mask;
        Car car(v);
        ASSERT_TRUE(car.link.obdRequest(1, 0x0D));
        EXPECT_EQ(frameOf(car.link), row.frame);
    }
}

TEST(SimulatedCar, SupportBitmapsAnnouncePid20OnlyWithHigherPids) {
    Car petrol(sim::petrolIso9141());
    ASSERT_TRUE(petrol.link.obdRequest(1, 0x00));
    const auto& d = petrol.link.replyData;
    EXPECT_EQ((Bytes{d[0], d[1], d[2], d[3]}), (Bytes{0xDE, 0x3F, 0x98, 0x10}));
    EXPECT_FALSE(petrol.link.obdRequest(1, 0x20));

    Car diesel(sim::dieselCan29());
    ASSERT_TRUE(diesel.link.obdRequest(1, 0x00));
    EXPECT_EQ(diesel.link.replyData[reply::D] & 0x01, 0x01);
    ASSERT_TRUE(diesel.link.obdRequest(1, 0x20));
    // 22, 23, 2C, 2F, 33
    const auto& e = diesel.link.replyData;
    EXPECT_EQ((Bytes{e[0], e[1], e[2], e[3]}), (Bytes{0x60, 0x12, 0x20, 0x00}));
}

TEST(SimulatedCar, CodesLampAndFreezeFrameUntilCleared) {
    Car car(sim::petrolIso9141());
    ASSERT_TRUE(car.link.obdRequest(1, 0x01));
    EXPECT_EQ(car.link.replyData[reply::A], 0x81);  // lamp on, one code
    ASSERT_TRUE(car.link.obdRequest(1, 0x02));
    EXPECT_EQ(car.link.replyData[reply::A], 0x01);
    ASSERT_TRUE(car.link.obdRequest(2, 0x0C));
    EXPECT_EQ(car.link.replyData[reply::A], 0x00);  // frame number
    EXPECT_EQ(car.link.replyData[reply::B], 0x1A);
    EXPECT_EQ(car.link.replyData[reply::C], 0xF8);

    // The positive answer to a clear carries no data byte, so there is no A to report.
    EXPECT_FALSE(car.link.obdRequest(4, noPid));
    EXPECT_FALSE(car.link.timedOut());
    EXPECT_EQ(frameOf(car.link), (Bytes{0x48, 0x6B, 0x10, 0x44, 0x07}));
    ASSERT_TRUE(car.link.obdRequest(1, 0x01));
    EXPECT_EQ(car.link.replyData[reply::A], 0x00);
    ASSERT_TRUE(car.link.obdRequest(1, 0x02));
    EXPECT_EQ(car.link.replyData[reply::A], 0x00);
    EXPECT_FALSE(car.link.obdRequest(2, 0x0C));
    ASSERT_TRUE(car.link.obdRequest(3, noPid));
    EXPECT_EQ(Bytes(car.link.rxBuffer.begin() + 3, car.link.rxBuffer.begin() + 10),
              (Bytes{0x43, 0, 0, 0, 0, 0, 0}));
}

TEST(SimulatedCar, TroubleCodeLayouts) {
    struct Row {
        std::uint16_t mask;
        std::vector<std::uint16_t> codes;
        Bytes fromService;  // the frame from its service byte on, without check or padding
    };
    const Row rows[] = {
        {1, {0x0100}, {0x43, 0x01, 0x00, 0, 0, 0, 0}},
        {8, {0x0300, 0x4123, 0x8001, 0xC000}, {0x43, 0x03, 0x00, 0x41, 0x23, 0x80, 0x01}},
        {128, {0x0087, 0x0234, 0x0401}, {0x43, 3, 0x00, 0x87, 0x02, 0x34}},
        {256, {0x0100}, {0x43, 1, 0x01, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        sim::Vehicle v = sim::petrolIso9141();
        v.protocolMask = row.mask;
        v.storedCodes = row.codes;
        Car car(v);
        ASSERT_TRUE(car.link.obdRequest(3, noPid));
        const std::size_t service = row.mask < 256 ? 3 : 5;
        EXPECT_EQ(Bytes(car.link.rxBuffer.begin() + service,
                        car.link.rxBuffer.begin() + service + row.fromService.size()),
                  row.fromService);
    }
}

// CAN frames are eight data bytes; what fills the unused ones is the car's choice. The older
// buses have no padding to fill.
TEST(SimulatedCar, CanFramesArePaddedWithTheCarsFiller) {
    struct Row {
        std::uint16_t mask;
        std::uint8_t mode;
        std::uint8_t pid;
        Bytes frame;
    };
    const Row rows[] = {
        {64, 1, 0x0D, {0x07, 0xE8, 0x03, 0x41, 0x0D, 0x32, 0xAA, 0xAA, 0xAA, 0xAA}},
        {512, 1, 0x0D, {0x18, 0xDA, 0xF1, 0x10, 0x03, 0x41, 0x0D, 0x32, 0xAA, 0xAA, 0xAA, 0xAA}},
        {128, 3, noPid, {0x07, 0xE8, 0x04, 0x43, 0x01, 0x03, 0x00, 0xAA, 0xAA, 0xAA}},
        {1, 1, 0x0D, {0x48, 0x6B, 0x10, 0x41, 0x0D, 0x32, 0x43}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        sim::Vehicle v = sim::j1850AllPids();
        v.protocolMask = row.mask;
        v.storedCodes = {0x0300};
        v.canFiller = 0xAA;
        Car car(v);
        car.link.obdRequest(row.mode, row.pid);
        EXPECT_EQ(frameOf(car.link), row.frame);
    }
}

TEST(SimulatedCar, ReadingsMoveWithTheVirtualClock) {
    Car car(sim::petrolIso9141());
    ASSERT_TRUE(car.link.obdRequest(1, 0x0C));
    const int idle = car.link.replyData[reply::A] * 256 + car.link.replyData[reply::B];
    car.box.advanceMs(7000 - car.box.nowMs());  // the top of a blip of the throttle
    ASSERT_TRUE(car.link.obdRequest(1, 0x0C));
    const int revving = car.link.replyData[reply::A] * 256 + car.link.replyData[reply::B];
    EXPECT_EQ(idle / 4, 780);
    EXPECT_GT(revving / 4, 3000);
}

TEST(SimulatedBox, CountsRequestsByModeAndPid) {
    Car car(sim::petrolIso9141());
    car.link.obdRequest(1, 0x0C);
    car.link.obdRequest(1, 0x0C);
    car.link.obdRequest(1, 0x33);
    car.link.obdRequest(3, noPid);
    EXPECT_EQ(car.box.requestCount(1, 0x0C), 2u);
    EXPECT_EQ(car.box.requestCount(1, 0x33), 1u);
    EXPECT_EQ(car.box.requestCount(3, noPid), 1u);
    EXPECT_EQ(car.box.requestCount(2, 0x0C), 0u);
}

TEST(SimulatedBox, BytesArriveAt9600Baud) {
    sim::SimulatedBox box(sim::petrolIso9141());
    box.openPort(0);
    box.purgePort();
    box.writeByte(3);
    box.readByte(100);
    const std::int64_t first = box.nowUs();
    box.readByte(50);
    EXPECT_EQ(box.nowUs() - first, 1042);
    EXPECT_FALSE(box.timedOut());

    sim::BoxOptions unpaced;
    unpaced.bytePeriodUs = 0;
    unpaced.reactionUs = 0;
    sim::SimulatedBox fast(sim::petrolIso9141(), unpaced);
    fast.openPort(0);
    fast.writeByte(3);
    fast.readByte(100);
    fast.readByte(50);
    EXPECT_EQ(fast.nowUs(), 0);
}

TEST(SimulatedBox, ReadWithNothingComingAdvancesByItsTimeOut) {
    sim::SimulatedBox box(sim::petrolIso9141());
    box.openPort(0);
    EXPECT_EQ(box.readByte(50), 0);
    EXPECT_TRUE(box.timedOut());
    EXPECT_EQ(box.nowUs(), 50000);
}

TEST(SimulatedBox, PortLifecycle) {
    std::vector<std::string> shown;
    sim::SimulatedBox box(sim::petrolIso9141(), sim::BoxOptions{},
                          [&](const std::string& text) { shown.push_back(text); });
    BoxLink link(box);
    link.pingBox();  // not open yet: no answer, no wait
    EXPECT_TRUE(link.timedOut());
    EXPECT_EQ(box.nowUs(), 0);

    box.openPort(8);  // there is no COM9
    EXPECT_FALSE(box.wasOpened());
    EXPECT_TRUE(shown.empty());

    box.setOpenFails(true);
    box.openPort(7);
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});
    EXPECT_EQ(box.openIndex(), 7);
    EXPECT_FALSE(box.isOpen());

    box.setOpenFails(false);
    box.openPort(0);
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
    box.closePort();
    EXPECT_TRUE(box.wasClosed());
    link.pingBox();
    EXPECT_TRUE(link.timedOut());
    EXPECT_EQ(shown.size(), 1u);
}

// Speeds as the real port takes them: only lineSpeeds, on an open port; the box hears only
// 9600, and every open starts there.
TEST(SimulatedBox, TakesTheLineSpeedsAndHearsOnly9600) {
    sim::SimulatedBox box(sim::petrolIso9141());
    BoxLink link(box);
    EXPECT_FALSE(box.setSpeed(9600));  // nothing open
    box.openPort(0);
    for (const std::uint32_t baud : {0u, 1200u, 9601u, 460800u, 1000000u}) {
        SCOPED_TRACE(baud);
        EXPECT_FALSE(box.setSpeed(baud));
        EXPECT_EQ(box.speed(), 9600u);
    }
    for (const std::uint32_t baud : {38400u, 115200u, 500000u}) {
        SCOPED_TRACE(baud);
        EXPECT_TRUE(box.setSpeed(baud));
        link.pingBox();
        EXPECT_TRUE(link.timedOut());
    }
    EXPECT_TRUE(box.setSpeed(9600));
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
    box.setSpeed(57600);
    box.reopenPort(0);
    EXPECT_EQ(box.speed(), 9600u);
}

// A cable pulled and plugged back: the open port stays dead, as the tty of an adapter that
// went away does; only an open after the replug reaches the box again, and a reopen never
// shows "no port" itself.
TEST(SimulatedBox, PulledCableNeedsTheReplugAndAReopen) {
    std::vector<std::string> shown;
    sim::SimulatedBox box(sim::petrolIso9141(), sim::BoxOptions{},
                          [&](const std::string& text) { shown.push_back(text); });
    BoxLink link(box);
    EXPECT_FALSE(box.portHealthy());  // not open yet
    box.openPort(0);
    EXPECT_TRUE(box.portHealthy());

    box.hangUp();
    EXPECT_FALSE(box.portHealthy());
    box.reopenPort(0);  // nothing plugged in: the open fails, quietly
    EXPECT_FALSE(box.isOpen());
    EXPECT_FALSE(box.portHealthy());

    box.openPort(0);  // an open that says so
    EXPECT_EQ(shown, std::vector<std::string>{"no port"});

    box.replug();
    link.pingBox();  // the old handle is still the dead one
    EXPECT_TRUE(link.timedOut());
    EXPECT_FALSE(box.portHealthy());
    box.reopenPort(0);
    EXPECT_TRUE(box.portHealthy());
    EXPECT_EQ(link.readBoxIdentity(), 1);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(SimulatedBox, HangUpFaultLeavesThePortUnhealthyUntilReopened) {
    sim::SimulatedBox box(sim::petrolIso9141());
    BoxLink link(box);
    box.openPort(0);
    box.armFault({sim::FaultKind::hangUp, sim::answer::frame(2)});
    EXPECT_TRUE(box.portHealthy());  // the line drops only when the answer gets there
    EXPECT_FALSE(link.obdRequest(1, 0x0D));
    EXPECT_FALSE(box.portHealthy());
    box.replug();
    box.reopenPort(0);
    EXPECT_TRUE(box.portHealthy());
    EXPECT_EQ(box.reopenCalls(), 1u);
    EXPECT_TRUE(link.obdRequest(1, 0x0D));
}

// eobd-boxsim started with --can-filler pads the CAN frames a real port reads with that
// byte; a value that is not one byte in hex ends it at once.
TEST(BoxSimulatorProgram, CanFillerPadsTheFramesOnThePort) {
    const testsupport::TempWorkDir work;
    const fs::path& dir = work.path();
    for (const char* bad : {"5G", "100", "-1", ""}) {
        const std::string command =
            std::string("'") + EOBD_BOXSIM + "' --can-filler '" + bad + "' 2>/dev/null >/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
    }
    EXPECT_TRUE(fs::is_empty(dir));

    const auto [child, said] =
        startBoxSim({"--vehicle", "diesel", "--can-filler", "cc", "--dir", dir.c_str()});
    ASSERT_GE(child, 0);
    char line[256] = {};
    EXPECT_NE(fgets(line, sizeof line, said), nullptr);  // linked and serving

    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    EXPECT_EQ(link.readBoxIdentity(), 512);
    ASSERT_TRUE(link.obdRequest(1, 0x2F));
    EXPECT_EQ(frameOf(link),
              (Bytes{0x18, 0xDA, 0xF1, 0x10, 0x03, 0x41, 0x2F, 0x9A, 0xCC, 0xCC, 0xCC, 0xCC}));
    port.closePort();

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    fclose(said);
}

}  // namespace

namespace {

// The ignition switched off after a number of requests: the box refuses every later request
// at once, an ELM327 with both control units behind it says NO DATA.
TEST(SimulatedCar, IgnitionOffAfterItsRequests) {
    sim::Vehicle petrol = sim::petrolIso9141();
    petrol.ignitionOffAfter = 2;
    Car car(petrol);
    EXPECT_TRUE(car.link.obdRequest(1, 0x0D));
    EXPECT_TRUE(car.link.obdRequest(1, 0x0C));
    EXPECT_FALSE(car.link.obdRequest(1, 0x0D));
    EXPECT_FALSE(car.link.timedOut());
    EXPECT_FALSE(car.link.obdRequest(1, 0x00));

    sim::ElmOptions options;
    options.secondEcu = true;
    sim::SimulatedBox elm(petrol, options);
    elm.openPort(0);
    elm.setSpeed(options.baud);
    std::vector<std::string> answers;
    for (const char* line : {"ATE0", "010D", "010D", "010D"}) {
        elm.purgePort();
        for (const char c : std::string(line) + "\r") elm.writeByte(static_cast<std::uint8_t>(c));
        std::string text;
        for (std::uint8_t b = 0; b != '>';) {
            b = elm.readByte(10000);
            if (elm.timedOut()) break;
            text += static_cast<char>(b);
        }
        answers.push_back(text);
    }
    EXPECT_EQ(answers[1].find("NO DATA"), std::string::npos) << answers[1];
    EXPECT_EQ(answers[2].find("NO DATA"), std::string::npos) << answers[2];
    EXPECT_EQ(answers[3], "NO DATA\r\r>");
}

}  // namespace
