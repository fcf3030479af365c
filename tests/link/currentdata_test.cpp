// The current data of a live data pass through the link: several PIDs a request with an
// ELM327 adapter on CAN, one PID a request everywhere else, and the ways back to one PID a
// request, against the simulated adapter and car.
#include <gtest/gtest.h>

#include <vector>

#include "link/Unit3.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A pass of eight readings: PID 01's four bytes, two-byte and one-byte PIDs.
const std::vector<PidAsk> pass{{0x01, 4}, {0x04, 1}, {0x05, 1}, {0x0B, 1},
                               {0x0C, 2}, {0x0D, 1}, {0x10, 2}, {0x11, 1}};

sim::Vehicle steadyCar(std::uint16_t mask) {
    sim::Vehicle v = sim::j1850AllPids();
    v.protocolMask = mask;
    for (const PidAsk& a : pass) {
        Bytes value;
        for (std::uint8_t i = 0; i < a.bytes; ++i) value.push_back(std::uint8_t(a.pid * 7 + i));
        if (a.pid != 0x01) v.mode1Values[a.pid] = sim::fixedValue(value);
    }
    return v;
}

struct Car {
    explicit Car(sim::Vehicle v, bool adapter = true)
        : box(adapter ? sim::SimulatedBox(v, sim::ElmOptions{}) : sim::SimulatedBox(v)),
          link(box, [this] { return box.nowUs() / 1000; }) {
        box.openPort(0);
        link.pingBox();
        if (adapter) link.findElm327();
        link.readBoxIdentity();
    }
    // One pass: its reads, and how many requests it took.
    std::vector<PidRead> readPass(const std::vector<PidAsk>& asks = pass) {
        std::vector<PidRead> reads(asks.size());
        const std::size_t before = box.sentPerCommand().size();
        link.readCurrentData(asks, reads);
        requests = box.sentPerCommand().size() - before;
        return reads;
    }
    // The command lines of the last `n` commands.
    std::vector<std::string> lastLines(std::size_t n) {
        std::vector<std::string> lines;
        const auto& all = box.sentPerCommand();
        for (std::size_t i = all.size() - n; i < all.size(); ++i) {
            std::string line(all[i].begin(), all[i].end());
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    sim::SimulatedBox box;
    BoxLink link;
    std::size_t requests = 0;
};

// What the box reads for each PID on its own, one request each.
std::vector<PidRead> singly(const sim::Vehicle& v) {
    Car box(v, false);
    return box.readPass();
}

void expectSameValues(const std::vector<PidRead>& reads, const std::vector<PidRead>& wanted) {
    ASSERT_EQ(reads.size(), wanted.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "PID " << std::hex << int(pass[i].pid));
        ASSERT_EQ(reads[i].outcome, PidOutcome::value);
        ASSERT_EQ(wanted[i].outcome, PidOutcome::value);
        const std::size_t n = pass[i].bytes;
        ASSERT_GE(reads[i].length, n);
        EXPECT_EQ(Bytes(reads[i].data.begin(), reads[i].data.begin() + n),
                  Bytes(wanted[i].data.begin(), wanted[i].data.begin() + n));
    }
}

// Each reading as from its own request, on every CAN variant, in groups of up to six in the
// pass's order, the answer count learnt per group (its frame lines) from the second pass on.
TEST(CurrentData, GroupsOfSixOnCanGiveWhatSingleRequestsGive) {
    for (const std::uint16_t mask : {64, 128, 256, 512}) {
        SCOPED_TRACE(mask);
        const sim::Vehicle car = steadyCar(mask);
        const std::vector<PidRead> wanted = singly(car);
        Car elm(car);
        for (int passNo = 1; passNo <= 3; ++passNo) {
            SCOPED_TRACE(passNo);
            expectSameValues(elm.readPass(), wanted);
            EXPECT_EQ(elm.requests, 2u);
            EXPECT_FALSE(elm.link.timedOut());
        }
        EXPECT_EQ(elm.lastLines(2), (std::vector<std::string>{"010104050B0C0D3", "0110111"}));
    }
}

// A car that answers only part of such requests is found by the first pass, which still reads
// every value; from then on it is asked one PID a request. So is one whose answer cannot be
// split (a PID with a byte more than the table says).
TEST(CurrentData, CarsThatRefuseGroupsGetOnePidARequest) {
    using enum sim::Vehicle::SeveralPids;
    struct Row {
        const char* what;
        sim::Vehicle::SeveralPids takes;
        bool extraByte;
        std::size_t firstPass;  // requests
        std::size_t later;
    };
    const Row rows[] = {
        {"answers them all", answered, false, 2, 2},
        {"answers only the first", firstOnly, false, 1 + 5 + 2, 8},
        {"answers nothing", ignored, false, 1 + 6 + 2, 8},
        {"answers that cannot be split", answered, true, 1 + 8, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim::Vehicle car = steadyCar(128);
        car.severalPids = row.takes;
        if (row.extraByte) car.mode1Values[0x04] = sim::fixedValue({0x1C, 0x00});
        const std::vector<PidRead> wanted = singly(car);
        Car elm(car);
        expectSameValues(elm.readPass(), wanted);
        EXPECT_EQ(elm.requests, row.firstPass);
        for (int passNo = 2; passNo <= 3; ++passNo) {
            expectSameValues(elm.readPass(), wanted);
            EXPECT_EQ(elm.requests, row.later);
        }
    }
}

// Once several PIDs a request are seen to work, a PID missing from an answer is refused for
// that reading alone; the others keep their values and the groups go on.
TEST(CurrentData, AMissingPidIsRefused) {
    sim::Vehicle car = steadyCar(128);
    Car elm(car);
    elm.readPass();
    elm.box.vehicle().mode1Pids.erase(0x0B);
    const std::vector<PidRead> reads = elm.readPass();
    EXPECT_EQ(elm.requests, 2u);
    for (std::size_t i = 0; i < pass.size(); ++i)
        EXPECT_EQ(reads[i].outcome, pass[i].pid == 0x0B ? PidOutcome::refused : PidOutcome::value)
            << int(pass[i].pid);
}

// The box, and the adapter on the older buses, ask one PID a request.
TEST(CurrentData, OnePidARequestOffCan) {
    for (const std::uint16_t mask : {1, 8, 32}) {
        SCOPED_TRACE(mask);
        const sim::Vehicle car = steadyCar(mask);
        Car elm(car);
        expectSameValues(elm.readPass(), singly(car));
        EXPECT_EQ(elm.requests, pass.size());
    }
    Car box(steadyCar(512), false);
    box.readPass();
    EXPECT_EQ(box.requests, pass.size());
}

// An answer that does not come ends the asking: the PIDs after it are not asked.
TEST(CurrentData, ATimeOutEndsThePass) {
    Car elm(steadyCar(128));
    elm.readPass();
    elm.box.armFault(sim::ElmFault{sim::ElmFaultKind::silence, 0, 0, "", 0});
    const std::vector<PidRead> reads = elm.readPass();
    EXPECT_TRUE(elm.link.timedOut());
    EXPECT_EQ(reads[0].outcome, PidOutcome::timedOut);
    for (std::size_t i = 1; i < pass.size(); ++i)
        EXPECT_EQ(reads[i].outcome, PidOutcome::notAsked) << i;
    elm.box.clearFaults();
    expectSameValues(elm.readPass(), singly(steadyCar(128)));
    EXPECT_FALSE(elm.link.timedOut());
}

}  // namespace
