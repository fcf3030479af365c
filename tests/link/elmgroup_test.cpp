// Answers to a request of several mode 1 PIDs as the adapter prints them on CAN, through the
// answer reader and then split by the PIDs' byte counts.
#include "link/elmgroup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The tester's counts for the PIDs used here.
const std::map<std::uint8_t, std::uint8_t> byteCounts{{0x01, 4}, {0x04, 1}, {0x05, 1}, {0x0C, 2},
                                                      {0x0D, 1}, {0x0F, 1}, {0x11, 1}, {0x14, 2}};

std::vector<PidAsk> asksFor(const Bytes& pids) {
    std::vector<PidAsk> asks;
    for (const std::uint8_t pid : pids) asks.push_back({pid, byteCounts.at(pid)});
    return asks;
}

struct Case {
    const char* what;
    std::string text;
    ElmFamily family;
    Bytes pids;
    bool splittable;
    // Per PID asked: its data, or none for refused.
    std::vector<std::optional<Bytes>> data;
};

const std::optional<Bytes> refused;

const Case cases[] = {
    {"six PIDs in a first frame and two consecutive frames, filler at the end",
     "7E8 10 0E 41 04 40 05 7B 0C\r7E8 21 1A F8 0D 00 0F 41 11\r7E8 22 26 00 00 00 00 00 00\r",
     ElmFamily::can11,
     {0x04, 0x05, 0x0C, 0x0D, 0x0F, 0x11},
     true,
     {Bytes{0x40}, Bytes{0x7B}, Bytes{0x1A, 0xF8}, Bytes{0x00}, Bytes{0x41}, Bytes{0x26}}},
    {"PID 01's four bytes",
     "7E8 10 08 41 01 83 07 65 00\r7E8 21 05 7B 00 00 00 00 00\r",
     ElmFamily::can11,
     {0x01, 0x05},
     true,
     {Bytes{0x83, 0x07, 0x65, 0x00}, Bytes{0x7B}}},
    {"two PIDs in a single frame",
     "7E8 06 41 0C 1A F8 0D 32 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     true,
     {Bytes{0x1A, 0xF8}, Bytes{0x32}}},
    {"in another order than asked",
     "7E806410D320C1AF800",
     ElmFamily::can11,
     {0x0C, 0x0D},
     true,
     {Bytes{0x1A, 0xF8}, Bytes{0x32}}},
    {"29-bit identifiers",
     "18 DA F1 10 06 41 0C 1A F8 0D 32 00\r",
     ElmFamily::can29,
     {0x0C, 0x0D},
     true,
     {Bytes{0x1A, 0xF8}, Bytes{0x32}}},
    {"a PID missing from the answer is refused",
     "7E8 06 41 0C 1A F8 05 7B 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D, 0x05},
     true,
     {Bytes{0x1A, 0xF8}, refused, Bytes{0x7B}}},
    {"only the first PID answered",
     "7E8 04 41 0C 1A F8 00 00 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D, 0x05},
     true,
     {Bytes{0x1A, 0xF8}, refused, refused}},
    {"filler that looks like an asked PID is not read",
     "7E8 03 41 0D 32 0C 0C 0C 0C\r",
     ElmFamily::can11,
     {0x0D, 0x0C},
     true,
     {Bytes{0x32}, refused}},
    {"filler of 55 after the message",
     "7E8 05 41 0D 32 11 26 55 55\r",
     ElmFamily::can11,
     {0x0D, 0x11},
     true,
     {Bytes{0x32}, Bytes{0x26}}},
    {"two units: the engine's answer, the gearbox's first",
     "7E9 03 41 0D 33 00 00 00 00\r7E8 06 41 0C 1A F8 0D 32 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     true,
     {Bytes{0x1A, 0xF8}, Bytes{0x32}}},
    {"an oxygen sensor's two bytes",
     "7E8 06 41 14 5A FF 0D 32 00\r",
     ElmFamily::can11,
     {0x14, 0x0D},
     true,
     {Bytes{0x5A, 0xFF}, Bytes{0x32}}},
    // Answers that cannot be cut into the PIDs asked for.
    {"a PID given one byte fewer than it has",
     "7E8 05 41 0C 1A 0D 32 00 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     false,
     {}},
    {"a PID given a byte more",
     "7E8 06 41 0D 32 00 0C 1A 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     false,
     {}},
    {"a short tail", "7E8 04 41 0D 32 0C 00 00 00\r", ElmFamily::can11, {0x0C, 0x0D}, false, {}},
    {"a PID not asked for",
     "7E8 06 41 0C 1A F8 1C 06 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     false,
     {}},
    {"a PID answered twice",
     "7E8 05 41 0D 32 0D 33 00 00\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     false,
     {}},
    {"a length beyond the frame",
     "7E8 07 41 0D 32 0C 1A\r",
     ElmFamily::can11,
     {0x0C, 0x0D},
     false,
     {}},
};

TEST(GroupedAnswer, SplitByTheByteCounts) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ElmAnswer answer = readElmAnswer(c.text, "", c.family, 1, 255);
        ASSERT_EQ(answer.outcome, ElmOutcome::frame);
        const std::vector<PidAsk> asks = asksFor(c.pids);
        const GroupSplit split = splitGroupedAnswer(answer.frame, c.family, asks);
        ASSERT_EQ(split.splittable, c.splittable);
        if (!c.splittable) continue;
        for (std::size_t i = 0; i < c.pids.size(); ++i) {
            const PidRead& read = split.reads[i];
            if (!c.data[i]) {
                EXPECT_EQ(read.outcome, PidOutcome::refused) << "PID " << int(c.pids[i]);
                continue;
            }
            ASSERT_EQ(read.outcome, PidOutcome::value) << "PID " << int(c.pids[i]);
            EXPECT_EQ(Bytes(read.data.begin(), read.data.begin() + std::ptrdiff_t(read.length)),
                      *c.data[i])
                << "PID " << int(c.pids[i]);
        }
    }
}

// Only a mode 1 answer on CAN is split.
TEST(GroupedAnswer, NothingElseIsSplit) {
    const std::vector<PidAsk> asks = asksFor({0x0C, 0x0D});
    const Bytes kLine{0x48, 0x6B, 0x10, 0x41, 0x0C, 0x1A, 0xF8, 0x22};
    EXPECT_FALSE(splitGroupedAnswer(kLine, ElmFamily::older, asks).splittable);
    const Bytes freezeFrame{0x07, 0xE8, 0x05, 0x42, 0x0C, 0x00, 0x1A, 0xF8};
    EXPECT_FALSE(splitGroupedAnswer(freezeFrame, ElmFamily::can11, asks).splittable);
    EXPECT_FALSE(splitGroupedAnswer(Bytes{0x07, 0xE8}, ElmFamily::can11, asks).splittable);
}

}  // namespace
