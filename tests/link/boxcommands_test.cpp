// The box commands against the in-process simulator: every byte, time-out and storage rule.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "link/Unit3.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::Fault;
using sim::FaultKind;
namespace answer = sim::answer;

struct Bench {
    explicit Bench(sim::Vehicle v, sim::BoxOptions o = {}) : box(std::move(v), o), link(box) {
        box.openPort(0);
    }
    void fault(FaultKind kind, std::size_t index, std::uint8_t value = 0, std::size_t command = 1,
               std::uint32_t delayUs = 0) {
        box.armFault({kind, index, value, delayUs, command});
    }
    sim::SimulatedBox box;
    BoxLink link;
};

// Fills rxBuffer and replyData with a pattern no answer carries, to see what a command kept.
void stain(BoxLink& link) {
    std::iota(link.rxBuffer.begin(), link.rxBuffer.end(), std::uint8_t{100});
    link.replyData = {0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0};
}

// --- pingBox ---------------------------------------------------------------------------

TEST(PingBox, SendsThreeAndReadsStatusAndTwoBytes) {
    Bench b(sim::petrolIso9141());
    b.link.pingBox();
    EXPECT_FALSE(b.link.timedOut());
    EXPECT_EQ(b.box.sentPerCommand(), std::vector<Bytes>{{3}});
    EXPECT_EQ(b.link.lastReply, 3);  // the box echoes the command as its status
}

TEST(PingBox, AnyValuesCountAsAnAnswer) {
    Bench b(sim::noCar());
    b.fault(FaultKind::replaceByte, answer::idStatus, 0x00);
    b.fault(FaultKind::replaceByte, answer::high, 0xFF);
    b.link.pingBox();
    EXPECT_FALSE(b.link.timedOut());
}

TEST(PingBox, SilentBoxTimesOutAfter100ms) {
    Bench b(sim::petrolIso9141());
    b.fault(FaultKind::silence, answer::idStatus, 0, 0);
    b.link.pingBox();
    EXPECT_TRUE(b.link.timedOut());
    EXPECT_EQ(b.box.nowUs(), 100000);
}

TEST(PingBox, NoPortTimesOutAtOnce) {
    sim::SimulatedBox box(sim::petrolIso9141());
    box.setOpenFails(true);
    box.openPort(0);
    BoxLink link(box);
    link.pingBox();
    EXPECT_TRUE(link.timedOut());
    EXPECT_EQ(box.nowUs(), 0);
}

// --- every byte just inside and just past its time-out ---------------------------------

enum class Cmd { ping, identity, request };

struct LateByte {
    Cmd cmd;
    std::size_t command;  // which command of the sequence carries the late byte
    std::size_t index;    // place of the byte in that command's answer
    std::uint32_t timeoutMs;
    const char* what;
};

const LateByte lateBytes[] = {
    {Cmd::ping, 1, answer::idStatus, 100, "ping status"},
    {Cmd::ping, 1, answer::high, 50, "ping first byte"},
    {Cmd::ping, 1, answer::low, 50, "ping second byte"},
    {Cmd::identity, 1, answer::idStatus, 1000, "presence status"},
    {Cmd::identity, 1, answer::high, 50, "presence first byte"},
    {Cmd::identity, 1, answer::low, 50, "presence second byte"},
    {Cmd::identity, 2, answer::idStatus, 500, "firmware status"},
    {Cmd::identity, 2, answer::high, 50, "firmware H"},
    {Cmd::identity, 2, answer::low, 50, "firmware L"},
    {Cmd::identity, 3, answer::idStatus, 500, "chip status"},
    {Cmd::identity, 3, answer::high, 50, "chip H"},
    {Cmd::identity, 3, answer::low, 50, "chip L"},
    {Cmd::identity, 4, answer::idStatus, 500, "protocol status"},
    {Cmd::identity, 4, answer::high, 50, "protocol H"},
    {Cmd::identity, 4, answer::low, 50, "protocol L"},
    {Cmd::request, 1, answer::ack, 500, "acknowledge"},
    {Cmd::request, 1, answer::status, 500, "status"},
    {Cmd::request, 1, answer::length, 100, "length"},
    {Cmd::request, 1, answer::frame(0), 50, "first frame byte"},
    {Cmd::request, 1, answer::frame(6), 50, "last frame byte"},
};

// Runs the command and tells whether it got its whole answer.
bool run(Bench& b, Cmd cmd) {
    switch (cmd) {
        case Cmd::ping:
            b.link.pingBox();
            return !b.link.timedOut();
        case Cmd::identity:
            return b.link.readBoxIdentity() == 1;
        case Cmd::request:
            return b.link.obdRequest(1, 0x0D);
    }
    return false;
}

TEST(BoxCommands, EachByteWaitsExactlyItsOwnTimeOut) {
    for (const LateByte& row : lateBytes) {
        for (const bool late : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (late ? " just past" : " just inside"));
            Bench b(sim::petrolIso9141());
            const std::uint32_t delayUs = row.timeoutMs * 1000 + (late ? 1000 : -1000);
            b.fault(FaultKind::delayByte, row.index, 0, row.command, delayUs);
            EXPECT_EQ(run(b, row.cmd), !late);
            EXPECT_EQ(b.link.timedOut(), late);
        }
    }
}

// Longest waits with no answer at all.
TEST(BoxCommands, SilentBoxWaitsTheFirstTimeOutOnly) {
    struct Row {
        Cmd cmd;
        std::int64_t waitUs;
    };
    for (const Row row :
         {Row{Cmd::ping, 100000}, Row{Cmd::identity, 1000000}, Row{Cmd::request, 500000}}) {
        Bench b(sim::petrolIso9141());
        b.fault(FaultKind::silence, 0, 0, 0);
        EXPECT_FALSE(run(b, row.cmd));
        EXPECT_TRUE(b.link.timedOut());
        EXPECT_EQ(b.box.nowUs(), row.waitUs);
        EXPECT_EQ(b.box.sentPerCommand().size(), 1u);  // nothing after the silent command
    }
}

// lastReply holds the last acknowledge, status or length byte that came; a read that
// times out stores nothing.
TEST(BoxCommands, TimeOutKeepsTheLastReplyByteThatCame) {
    struct Row {
        Cmd cmd;
        std::size_t silentFrom;
        std::uint8_t lastReply;
    };
    const Row rows[] = {
        {Cmd::ping, answer::idStatus, 0x55},     {Cmd::ping, answer::high, 3},
        {Cmd::request, answer::ack, 0x55},       {Cmd::request, answer::status, 6},
        {Cmd::request, answer::length, 2},       {Cmd::request, answer::frame(0), 7},
        {Cmd::identity, answer::idStatus, 0x55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.silentFrom);
        Bench b(sim::petrolIso9141());
        b.link.lastReply = 0x55;
        b.fault(FaultKind::silence, row.silentFrom);
        EXPECT_FALSE(run(b, row.cmd));
        EXPECT_TRUE(b.link.timedOut());
        EXPECT_EQ(b.link.lastReply, row.lastReply);
    }
}

// --- readBoxIdentity -------------------------------------------------------------------

TEST(ReadBoxIdentity, ReadsFirmwareChipAndProtocolInOrder) {
    Bench b(sim::dieselCan29());
    EXPECT_EQ(b.link.readBoxIdentity(), 512);
    EXPECT_EQ(b.link.protocolMask, 512);
    EXPECT_EQ(b.link.firmwareVersion, 106);
    EXPECT_EQ(b.link.chipNumber, 2600);
    EXPECT_EQ(b.box.sentPerCommand(), (std::vector<Bytes>{{3}, {4}, {6}, {5}}));
    EXPECT_EQ(b.box.purgeCount(), 4u);
}

TEST(ReadBoxIdentity, WordsAreHighByteFirst) {
    sim::Vehicle v = sim::petrolIso9141();
    v.firmwareVersion = 0x0102;
    v.chipNumber = 0xFFFF;
    v.protocolMask = 0x0300;
    Bench b(v);
    EXPECT_EQ(b.link.readBoxIdentity(), 0x0300);
    EXPECT_EQ(b.link.firmwareVersion, 258);
    EXPECT_EQ(b.link.chipNumber, 65535);
}

TEST(ReadBoxIdentity, LoneChipByteSixMeansChip2000AndGoesOn) {
    sim::Vehicle v = sim::petrolIso9141();
    v.loneChipByte = true;
    Bench b(v);
    EXPECT_EQ(b.link.readBoxIdentity(), 1);
    EXPECT_EQ(b.link.chipNumber, 2000);
    EXPECT_EQ(b.box.sentPerCommand().back(), Bytes{5});
}

TEST(ReadBoxIdentity, LoneChipByteOtherThanSixEndsTheSequence) {
    Bench b(sim::petrolIso9141());
    b.link.protocolMask = 64;
    b.link.chipNumber = 1234;
    b.fault(FaultKind::replaceByte, answer::high, 7, 3);
    b.fault(FaultKind::silence, answer::low, 0, 3);
    EXPECT_EQ(b.link.readBoxIdentity(), 0);
    EXPECT_EQ(b.link.protocolMask, 64);
    EXPECT_EQ(b.link.chipNumber, 1234);
    EXPECT_EQ(b.box.sentPerCommand().size(), 3u);  // command 5 never sent
}

TEST(ReadBoxIdentity, TimeOutKeepsWhatLaterStepsWouldHaveStored) {
    struct Row {
        std::size_t command;  // the step whose status never comes
        std::uint16_t firmware;
        double chip;
    };
    for (const Row row : {Row{1, 9, 9}, Row{2, 9, 9}, Row{3, 106, 9}, Row{4, 106, 2600}}) {
        SCOPED_TRACE(row.command);
        Bench b(sim::petrolIso9141());
        b.link.firmwareVersion = 9;
        b.link.chipNumber = 9;
        b.link.protocolMask = 9;
        b.fault(FaultKind::silence, answer::idStatus, 0, row.command);
        EXPECT_EQ(b.link.readBoxIdentity(), 0);  // an unfinished identity: no vehicle protocol
        EXPECT_TRUE(b.link.timedOut());
        EXPECT_EQ(b.link.firmwareVersion, row.firmware);
        EXPECT_EQ(b.link.chipNumber, row.chip);
        EXPECT_EQ(b.link.protocolMask, 9);
        EXPECT_EQ(b.box.sentPerCommand().size(), row.command);
    }
}

TEST(ReadBoxIdentity, StatusValuesAreNotTested) {
    Bench b(sim::petrolIso9141());
    for (std::size_t command = 1; command <= 4; ++command)
        b.fault(FaultKind::replaceByte, answer::idStatus, 0x00, command);
    EXPECT_EQ(b.link.readBoxIdentity(), 1);
}

TEST(ReadBoxIdentity, BoxWithoutCarReportsProtocolZero) {
    Bench b(sim::noCar());
    EXPECT_EQ(b.link.readBoxIdentity(), 0);
    EXPECT_FALSE(b.link.timedOut());
    EXPECT_EQ(b.link.chipNumber, 2600);
    EXPECT_EQ(b.link.firmwareVersion, 106);
}

// --- obdRequest ------------------------------------------------------------------------

TEST(ObdRequest, SendsPidOnlyWhenThereIsOne) {
    Bench b(sim::petrolIso9141());
    EXPECT_TRUE(b.link.obdRequest(1, 0x0C));
    EXPECT_TRUE(b.link.obdRequest(3, noPid));
    EXPECT_TRUE(b.link.obdRequest(1, 0x00));
    EXPECT_EQ(b.box.sentPerCommand(), (std::vector<Bytes>{{2, 1, 0x0C}, {2, 3}, {2, 1, 0x00}}));
}

TEST(ObdRequest, StoresFrameAndTakesAFromIndexFive) {
    sim::Vehicle v = sim::petrolIso9141();
    v.mode1Values[0x0C] = sim::fixedValue({0x1A, 0xF8});
    Bench b(v);
    b.link.readBoxIdentity();
    ASSERT_TRUE(b.link.obdRequest(1, 0x0C));
    EXPECT_FALSE(b.link.timedOut());
    const Bytes frame{0x48, 0x6B, 0x10, 0x41, 0x0C, 0x1A, 0xF8, 0x22};  // checksum last
    EXPECT_EQ(Bytes(b.link.rxBuffer.begin(), b.link.rxBuffer.begin() + 8), frame);
    EXPECT_EQ(b.link.lastReply, 8);  // the length byte
    EXPECT_EQ(b.link.replyData[reply::A], 0x1A);
    EXPECT_EQ(b.link.replyData[reply::B], 0xF8);
    EXPECT_EQ(b.link.replyData[reply::C], 0x22);
    EXPECT_EQ(b.link.dataLength, 3u);  // A, B and the checksum
}

TEST(ObdRequest, FirstDataByteByProtocolWord) {
    struct Row {
        std::uint16_t mask;
        std::size_t indexOfA;
    };
    for (const Row row : {Row{1, 5}, Row{8, 5}, Row{32, 5}, Row{128, 5}, Row{255, 5}, Row{256, 7},
                          Row{512, 7}, Row{0x0300, 7}}) {
        SCOPED_TRACE(row.mask);
        sim::Vehicle v = sim::dieselCan29();
        v.protocolMask = row.mask;
        Bench b(v);
        ASSERT_EQ(b.link.readBoxIdentity(), row.mask);
        ASSERT_TRUE(b.link.obdRequest(1, 0x2F));
        EXPECT_EQ(b.link.rxBuffer[row.indexOfA], 0x9A);
        EXPECT_EQ(b.link.replyData[reply::A], 0x9A);
    }
}

TEST(ObdRequest, ShortFrameTakesTheRestFromEarlierFrames) {
    Bench b(sim::petrolIso9141());
    b.link.readBoxIdentity();
    stain(b.link);
    b.fault(FaultKind::shortFrame, 0, 6);  // header, service, PID, A
    ASSERT_TRUE(b.link.obdRequest(1, 0x0F));
    EXPECT_EQ(b.link.replyData[reply::A], 65);
    EXPECT_EQ(b.link.replyData[reply::B], 106);  // rxBuffer index 6 as the stain left it
    EXPECT_EQ(b.link.replyData[reply::F], 110);
    EXPECT_EQ(b.link.dataLength, 1u);  // the rest is not this frame's
}

TEST(ObdRequest, FrameEndingBeforeAChangesNoData) {
    for (const std::uint16_t mask : {1, 512}) {
        sim::Vehicle v = sim::dieselCan29();
        v.protocolMask = mask;
        Bench b(v);
        b.link.readBoxIdentity();
        stain(b.link);
        b.fault(FaultKind::shortFrame, 0, mask < 256 ? 5 : 7);
        EXPECT_FALSE(b.link.obdRequest(1, 0x2F));
        EXPECT_FALSE(b.link.timedOut());
        EXPECT_EQ(b.link.replyData[reply::A], 0xA0);
    }
}

TEST(ObdRequest, RefusalsEndWithoutTimeOutAndKeepTheData) {
    struct Row {
        const char* what;
        Fault fault;
        std::uint8_t lastReply;
        std::size_t bytesSent;
    };
    const Row rows[] = {
        {"acknowledge 0x15", {FaultKind::refuse, answer::ack, 0x15}, 0x15, 1},
        {"acknowledge 0", {FaultKind::refuse, answer::ack, 0x00}, 0x00, 1},
        {"status 7", {FaultKind::refuse, answer::status, 7}, 7, 3},
        {"status 6", {FaultKind::refuse, answer::status, 6}, 6, 3},
        {"length 0", {FaultKind::shortFrame, 0, 0}, 0, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bench b(sim::petrolIso9141());
        stain(b.link);
        b.box.armFault(row.fault);
        EXPECT_FALSE(b.link.obdRequest(1, 0x0D));
        EXPECT_FALSE(b.link.timedOut());
        EXPECT_EQ(b.link.lastReply, row.lastReply);
        EXPECT_EQ(b.box.sentBytes().size(), row.bytesSent);
        EXPECT_EQ(b.link.replyData[reply::A], 0xA0);
        EXPECT_EQ(b.link.rxBuffer[0], 100);
        // The box is ready for the next request at once.
        EXPECT_TRUE(b.link.obdRequest(1, 0x0D));
    }
}

TEST(ObdRequest, PidTheCarLacksIsRefusedOrLeftSilent) {
    Bench refusing(sim::petrolIso9141());
    EXPECT_FALSE(refusing.link.obdRequest(1, 0x33));
    EXPECT_FALSE(refusing.link.timedOut());
    EXPECT_EQ(refusing.link.lastReply, sim::statusNoData);

    sim::BoxOptions quiet;
    quiet.noAnswer = sim::NoAnswer::silent;
    Bench silent(sim::petrolIso9141(), quiet);
    EXPECT_FALSE(silent.link.obdRequest(1, 0x33));
    EXPECT_TRUE(silent.link.timedOut());
}

TEST(ObdRequest, CutFrameKeepsTheBytesThatCame) {
    Bench b(sim::petrolIso9141());
    stain(b.link);
    b.fault(FaultKind::silence, answer::frame(3));
    EXPECT_FALSE(b.link.obdRequest(1, 0x0D));
    EXPECT_TRUE(b.link.timedOut());
    EXPECT_EQ(Bytes(b.link.rxBuffer.begin(), b.link.rxBuffer.begin() + 5),
              (Bytes{0x48, 0x6B, 0x10, 103, 104}));
    EXPECT_EQ(b.link.replyData[reply::A], 0xA0);
}

TEST(ObdRequest, LongestFrameFillsTheWholeBuffer) {
    sim::Vehicle v = sim::petrolIso9141();
    Bytes value(249);  // header 3, service, PID, 249 data bytes, checksum: 255
    std::iota(value.begin(), value.end(), std::uint8_t{1});
    v.mode1Values[0x0D] = sim::fixedValue(value);
    Bench b(v);
    stain(b.link);
    ASSERT_TRUE(b.link.obdRequest(1, 0x0D));
    EXPECT_EQ(b.link.lastReply, 255);
    EXPECT_EQ(b.link.rxBuffer[5], 1);
    EXPECT_EQ(b.link.rxBuffer[253], 249);
    const std::uint8_t checksum =
        std::accumulate(b.link.rxBuffer.begin(), b.link.rxBuffer.begin() + 254, std::uint8_t{0},
                        [](std::uint8_t sum, std::uint8_t x) { return std::uint8_t(sum + x); });
    EXPECT_EQ(b.link.rxBuffer[254], checksum);
    EXPECT_EQ(b.link.dataLength, 6u);  // A to F, however long the frame
}

TEST(ObdRequest, NoiseBeforeTheCommandIsPurged) {
    Bench b(sim::petrolIso9141());
    b.box.addNoise({6, 2, 9, 0xFF});
    EXPECT_TRUE(b.link.obdRequest(1, 0x0F));
    EXPECT_EQ(b.link.replyData[reply::A], 65);
}

// python-OBD style: each protocol family's frames as the car sends them are taken; the same
// frames with their service byte or echoed PID garbled on the line, swapped, or naming
// another request are refusals that carry no data, with no time-out.
TEST(ObdRequest, FrameMustAnswerItsOwnRequest) {
    struct Garble {
        int fromA;  // -2: the service byte, -1: the byte just ahead of A
        std::uint8_t value;
    };
    struct Row {
        const char* what;
        std::uint8_t mode;
        std::uint8_t pid;
        std::vector<Garble> garbles;
        bool taken;
    };
    const Row rows[] = {
        {"speed", 1, 0x0D, {}, true},
        {"engine speed's frame for speed", 1, 0x0D, {{-1, 0x0C}}, false},
        {"service of mode 2 for mode 1", 1, 0x0D, {{-2, 0x42}}, false},
        {"negative answer", 1, 0x0D, {{-2, 0x7F}, {-1, 0x01}}, false},
        {"service and PID swapped", 1, 0x0D, {{-2, 0x0D}, {-1, 0x41}}, false},
        {"freeze frame engine speed", 2, 0x0C, {}, true},
        {"live answer for a freeze frame", 2, 0x0C, {{-2, 0x41}}, false},
        {"freeze frame of another PID", 2, 0x0C, {{-1, 0x0D}}, false},
        {"stored codes", 3, noPid, {}, true},
        {"stored codes: the byte ahead of A is a code or a count", 3, noPid, {{-1, 0xC7}}, true},
        {"stored codes with a live service", 3, noPid, {{-2, 0x41}}, false},
        {"stored codes with noise for service", 3, noPid, {{-2, 0x01}}, false},
    };
    for (const std::uint16_t mask : {1, 8, 32, 128, 512}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "protocol " << mask << ": " << row.what);
            sim::Vehicle v = sim::petrolIso9141();
            v.protocolMask = mask;
            Bench b(v);
            ASSERT_EQ(b.link.readBoxIdentity(), mask);
            const std::size_t first = mask < 256 ? 5 : 7;
            for (const Garble& g : row.garbles)
                b.fault(FaultKind::replaceByte, answer::frame(first + g.fromA), g.value);
            stain(b.link);
            EXPECT_EQ(b.link.obdRequest(row.mode, row.pid), row.taken);
            EXPECT_FALSE(b.link.timedOut());
            if (row.taken) {
                EXPECT_EQ(b.link.replyData[reply::A], b.link.rxBuffer[first]);
            } else {
                EXPECT_EQ(b.link.replyData,
                          (std::array<std::uint8_t, 6>{0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}));
            }
            EXPECT_TRUE(b.link.obdRequest(row.mode, row.pid));  // the next frame is clean
        }
    }
}

// A clear's positive answer is 44 alone: on CAN its padding reaches A, and a garbled
// service there is a refusal like any other.
TEST(ObdRequest, ClearAnswerIsCheckedForItsService) {
    sim::Vehicle v = sim::petrolIso9141();
    v.protocolMask = 128;
    Bench b(v);
    b.link.readBoxIdentity();
    b.fault(FaultKind::replaceByte, answer::frame(3), 0x7F);
    EXPECT_FALSE(b.link.obdRequest(4, noPid));
    EXPECT_FALSE(b.link.timedOut());
    EXPECT_TRUE(b.link.obdRequest(4, noPid));
}

TEST(ObdRequest, HangUpInMidFrameIsATimeOut) {
    Bench b(sim::petrolIso9141());
    b.fault(FaultKind::hangUp, answer::frame(4));
    EXPECT_FALSE(b.link.obdRequest(1, 0x0C));
    EXPECT_TRUE(b.link.timedOut());
    const std::int64_t afterHangUp = b.box.nowUs();
    b.link.pingBox();  // the line stays dead, and a read on it does not wait
    EXPECT_TRUE(b.link.timedOut());
    EXPECT_EQ(b.box.nowUs(), afterHangUp);
}

}  // namespace
