// Answers as real ELM327 adapters and their clones print them, through the answer reader:
// which outcome, and the frame in the box's layout.
#include "link/elmanswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t none = 255;

struct Case {
    const char* what;
    std::string text;  // up to the prompt
    ElmFamily family;
    std::uint8_t mode;
    std::uint8_t pid;
    ElmOutcome outcome;
    Bytes frame;  // for ElmOutcome::frame
};

// The command each case was sent as, for the echo a clone leaves on.
std::string commandOf(const Case& c) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string s{digits[c.mode >> 4], digits[c.mode & 15]};
    if (c.pid != none) s += {digits[c.pid >> 4], digits[c.pid & 15]};
    if (c.mode == 2) s += "00";
    return s;
}

const Bytes rpm11{0x07, 0xE8, 0x04, 0x41, 0x0C, 0x1A, 0xF8, 0x00, 0x00, 0x00};
const Bytes rpm29{0x18, 0xDA, 0xF1, 0x10, 0x04, 0x41, 0x0C, 0x1A, 0xF8, 0x00, 0x00, 0x00};
const Bytes rpmIso{0x48, 0x6B, 0x10, 0x41, 0x0C, 0x1A, 0xF8, 0x22};

const Case cases[] = {
    // Layouts of each family, spaces on and off, line ends as clones send them.
    {"CAN 11 spaces", "7E8 04 41 0C 1A F8 00 00 00 \r\r", ElmFamily::can11, 1, 0x0C,
     ElmOutcome::frame, rpm11},
    {"CAN 11 no spaces", "7E804410C1AF8000000\r\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::frame,
     rpm11},
    {"CAN 11 linefeeds left on", "\r\n7E8 04 41 0C 1A F8 00 00 00\r\n\r\n", ElmFamily::can11, 1,
     0x0C, ElmOutcome::frame, rpm11},
    {"CAN 29", "18 DA F1 10 04 41 0C 1A F8 00 00 00\r\r", ElmFamily::can29, 1, 0x0C,
     ElmOutcome::frame, rpm29},
    {"CAN 29 no spaces", "18DAF11004410C1AF8000000\r", ElmFamily::can29, 1, 0x0C, ElmOutcome::frame,
     rpm29},
    {"ISO 9141-2 with its check byte", "48 6B 10 41 0C 1A F8 22\r\r", ElmFamily::older, 1, 0x0C,
     ElmOutcome::frame, rpmIso},
    {"echo left on by a clone", "010C\r7E8 04 41 0C 1A F8 00 00 00\r\r", ElmFamily::can11, 1, 0x0C,
     ElmOutcome::frame, rpm11},
    {"echo with spaces, lower case", "01 0c\r48 6B 10 41 0C 1A F8 22\r", ElmFamily::older, 1, 0x0C,
     ElmOutcome::frame, rpmIso},
    {"NUL-free progress first", "SEARCHING...\r7E8 04 41 0C 1A F8 00 00 00\r\r", ElmFamily::can11,
     1, 0x0C, ElmOutcome::frame, rpm11},
    {"K-line woken first", "BUS INIT: ...OK\r48 6B 10 41 0C 1A F8 22\r", ElmFamily::older, 1, 0x0C,
     ElmOutcome::frame, rpmIso},

    // Several ECUs: the engine's answer, wherever it stands.
    {"gearbox first on CAN 11", "7E9 04 41 0C 00 00 00 00 00\r7E8 04 41 0C 1A F8 00 00 00\r\r",
     ElmFamily::can11, 1, 0x0C, ElmOutcome::frame, rpm11},
    {"gearbox first on CAN 29",
     "18 DA F1 18 04 41 0C 00 00 00 00 00\r18 DA F1 10 04 41 0C 1A F8 00 00 00\r", ElmFamily::can29,
     1, 0x0C, ElmOutcome::frame, rpm29},
    {"only the gearbox knows the PID",
     "7E9 03 41 0D 32 00 00 00 00\r",
     ElmFamily::can11,
     1,
     0x0D,
     ElmOutcome::frame,
     {0x07, 0xE9, 0x03, 0x41, 0x0D, 0x32, 0x00, 0x00, 0x00, 0x00}},
    {"older protocols: the first answer to the request",
     "48 6B 18 7F 01 12 00\r48 6B 10 41 0C 1A F8 22\r48 6B 18 41 0C 00 00 3C\r", ElmFamily::older,
     1, 0x0C, ElmOutcome::frame, rpmIso},

    {"gearbox first on K-line", "48 6B 18 41 0C 00 00 3C\r48 6B 10 41 0C 1A F8 22\r",
     ElmFamily::older, 1, 0x0C, ElmOutcome::frame, rpmIso},
    {"gearbox first on J1850",
     "48 6B 18 41 0C 00 00 3C\r48 6B 10 41 0C 1A F8 8E\r",
     ElmFamily::older,
     1,
     0x0C,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x41, 0x0C, 0x1A, 0xF8, 0x8E}},
    {"gearbox's empty codes first on K-line",
     "48 6B 18 43 00 00 00 00 00 00 0B\r48 6B 10 43 01 00 00 00 00 00 0F\r",
     ElmFamily::older,
     3,
     none,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x43, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}},

    // Clones that keep headers off: the answer from its service byte on, under the
    // engine's header.
    {"headers off, CAN 11", "41 0C 1A F8 \r\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::frame,
     rpm11},
    {"headers off, CAN 29", "41 0C 1A F8\r", ElmFamily::can29, 1, 0x0C, ElmOutcome::frame, rpm29},
    {"headers off, K-line, no spaces", "410C1AF8\r", ElmFamily::older, 1, 0x0C, ElmOutcome::frame,
     rpmIso},
    {"headers off, CAN multi-frame",
     "008\r0: 43 03 01 00 02 00\r1: 03 00 00 00 00 00 00\r",
     ElmFamily::can11,
     3,
     none,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x08, 0x43, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
    {"headers off, multi-frame cut",
     "00E\r0: 43 06 01 00 02 00\r1: 03 00 04 00 05 00 06\r",
     ElmFamily::can11,
     3,
     none,
     ElmOutcome::failed,
     {}},
    {"headers off, another PID", "41 0D 32\r", ElmFamily::older, 1, 0x0C, ElmOutcome::refused, {}},
    {"a line of 511 hex digits is no frame",
     "7E807410C" + std::string(502, '4') + "\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::failed,
     {}},

    // Trouble codes and the freeze frame.
    {"mode 3 on CAN in frames",
     "7E8 10 08 43 03 01 00 02 00\r7E8 21 03 00 AA AA AA AA AA\r\r",
     ElmFamily::can11,
     3,
     none,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x08, 0x43, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
    {"mode 3 frames out of order, another ECU between",
     "7E8 10 0E 43 06 01 00 02 00\r7E9 02 43 00 00 00 00 00 00\r7E8 22 00 55 55 55 55 55 55\r"
     "7E8 21 03 00 04 00 05 00 06\r",
     ElmFamily::can11,
     3,
     none,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x0E, 0x43, 0x06, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00,
      0x06, 0x00}},
    {"mode 3 on 29-bit CAN in frames",
     "18 DA F1 10 10 08 43 03 01 00 02 00\r18 DA F1 10 21 03 00 00 00 00 00 00\r",
     ElmFamily::can29,
     3,
     none,
     ElmOutcome::frame,
     {0x18, 0xDA, 0xF1, 0x10, 0x08, 0x43, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}},
    // On the older buses every frame of the engine's codes, one after the other.
    {"mode 3 in lines of three codes",
     "48 6B 10 43 01 00 02 00 03 00 0C\r48 6B 10 43 04 00 00 00 00 00 0E\r",
     ElmFamily::older,
     3,
     none,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x43, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x0C,
      0x48, 0x6B, 0x10, 0x43, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E}},
    {"pending codes of the engine, the gearbox's between",
     "48 6B 10 47 01 00 02 00 03 00 10\r48 6B 18 47 00 00 00 00 00 00 12\r"
     "48 6B 10 47 04 00 00 00 00 00 0E\r",
     ElmFamily::older,
     7,
     none,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x47, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x10,
      0x48, 0x6B, 0x10, 0x47, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E}},
    {"VIN in K-line frames",
     "48 6B 10 49 02 01 00 00 00 57 66\r48 6B 10 49 02 02 44 42 39 30 FF\r",
     ElmFamily::older,
     9,
     0x02,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x49, 0x02, 0x01, 0x00, 0x00, 0x00, 0x57, 0x66,
      0x48, 0x6B, 0x10, 0x49, 0x02, 0x02, 0x44, 0x42, 0x39, 0x30, 0xFF}},
    {"headers off, codes in two lines",
     "43 01 00 02 00 03 00\r43 04 00 00 00 00 00\r",
     ElmFamily::older,
     3,
     none,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x43, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x0C,
      0x48, 0x6B, 0x10, 0x43, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A}},
    // A clear refused while the engine runs: handed on, so its reason can be shown; a
    // reading refused stays a refusal.
    {"clear refused on K-line",
     "48 6B 10 7F 04 22 68\r",
     ElmFamily::older,
     4,
     none,
     ElmOutcome::frame,
     {0x48, 0x6B, 0x10, 0x7F, 0x04, 0x22, 0x68}},
    {"clear refused on CAN",
     "7E8 03 7F 04 22 00 00 00 00\r",
     ElmFamily::can11,
     4,
     none,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x03, 0x7F, 0x04, 0x22, 0x00, 0x00, 0x00, 0x00}},
    {"reading refused",
     "7E8 03 7F 01 12 00 00 00 00\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::refused,
     {}},
    {"mode 3 cut: a frame missing",
     "7E8 10 0E 43 06 01 00 02 00\r7E8 21 03 00 04 00 05 00 06\r",
     ElmFamily::can11,
     3,
     none,
     ElmOutcome::failed,
     {}},
    {"mode 2 with its frame number",
     "7E8 05 42 0C 00 1A F8 00 00\r",
     ElmFamily::can11,
     2,
     0x0C,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x05, 0x42, 0x0C, 0x00, 0x1A, 0xF8, 0x00, 0x00}},
    {"mode 4 answered",
     "7E8 01 44 00 00 00 00 00 00\r",
     ElmFamily::can11,
     4,
     none,
     ElmOutcome::frame,
     {0x07, 0xE8, 0x01, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},

    // Refusals: no data, or answers to something else.
    {"NO DATA", "NO DATA\r\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::refused, {}},
    {"NO DATA after the search",
     "SEARCHING...\rNO DATA\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::refused,
     {}},
    {"negative answer",
     "7E8 03 7F 01 12 00 00 00 00\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::refused,
     {}},
    {"answer to another PID",
     "48 6B 10 41 0D 32 43\r",
     ElmFamily::older,
     1,
     0x0C,
     ElmOutcome::refused,
     {}},

    // Every error word fails the request.
    {"?", "?\r\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"STOPPED", "STOPPED\r\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"BUFFER FULL",
     "7E8 04 41 0C 1A F8 00 00 00\rBUFFER FULL\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::failed,
     {}},
    {"CAN ERROR", "CAN ERROR\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"BUS ERROR", "BUS ERROR\r", ElmFamily::older, 1, 0x0C, ElmOutcome::failed, {}},
    {"BUS INIT error", "BUS INIT: ...ERROR\r", ElmFamily::older, 1, 0x0C, ElmOutcome::failed, {}},
    {"DATA ERROR", "DATA ERROR\r", ElmFamily::older, 1, 0x0C, ElmOutcome::failed, {}},
    {"<DATA ERROR after a line",
     "48 6B 10 41 0C 1A F8 00 <DATA ERROR\r",
     ElmFamily::older,
     1,
     0x0C,
     ElmOutcome::failed,
     {}},
    {"<RX ERROR after a line",
     "7E8 04 41 0C 1A F8 00 00 00 <RX ERROR\r",
     ElmFamily::can11,
     1,
     0x0C,
     ElmOutcome::failed,
     {}},
    {"FB ERROR", "FB ERROR\r", ElmFamily::older, 1, 0x0C, ElmOutcome::failed, {}},
    {"UNABLE TO CONNECT",
     "SEARCHING...\rUNABLE TO CONNECT\r",
     ElmFamily::older,
     1,
     0x00,
     ElmOutcome::failed,
     {}},

    // Garbage.
    {"noise", "\x01\x7F#@!\xFF\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"a word it does not know", "HELLO\r", ElmFamily::older, 1, 0x0C, ElmOutcome::failed, {}},
    {"only progress", "SEARCHING...\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"nothing", "", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"a line too short for a frame", "7E8 04\r", ElmFamily::can11, 1, 0x0C, ElmOutcome::failed, {}},
    {"an endless line of hex",
     std::string(3000, '4'),
     ElmFamily::older,
     1,
     0x0C,
     ElmOutcome::failed,
     {}},
    {"noise then the answer", "\x13\x11!!\r7E8 04 41 0C 1A F8 00 00 00\r", ElmFamily::can11, 1,
     0x0C, ElmOutcome::frame, rpm11},
};

TEST(ElmAnswer, RealAdaptersAnswersInTheBoxLayout) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ElmAnswer a = readElmAnswer(c.text, commandOf(c), c.family, c.mode, c.pid);
        EXPECT_EQ(a.outcome, c.outcome);
        if (c.outcome == ElmOutcome::frame) {
            EXPECT_EQ(a.frame, c.frame);
        }
    }
}

TEST(ElmAnswer, FrameLinesCountEveryEcusLines) {
    EXPECT_EQ(readElmAnswer("7E8 04 41 0C 1A F8 00 00 00\r", "010C", ElmFamily::can11, 1, 0x0C)
                  .frameLines,
              1u);
    EXPECT_EQ(readElmAnswer("7E9 04 41 0C 00 00 00 00 00\r7E8 04 41 0C 1A F8 00 00 00\r", "010C",
                            ElmFamily::can11, 1, 0x0C)
                  .frameLines,
              2u);
}

// A first frame announcing more than rxBuffer holds: the frame stops at its last byte.
TEST(ElmAnswer, LongMultiFrameAnswerStopsAtTheBufferSize) {
    std::string text = "7E8 11 2C 43 7F 01 00 02 00\r";  // 0x12C = 300 bytes
    for (int seq = 1; seq <= 43; ++seq) {
        constexpr char digits[] = "0123456789ABCDEF";
        text += std::string("7E8 2") + digits[seq & 15] + " 01 02 03 04 05 06 07\r";
    }
    const ElmAnswer a = readElmAnswer(text, "03", ElmFamily::can11, 3, none);
    ASSERT_EQ(a.outcome, ElmOutcome::frame);
    EXPECT_EQ(a.frame.size(), elmMaxFrame);
    EXPECT_EQ(a.frame[2], 255);
}

TEST(ElmAnswer, FamilyByProtocolWord) {
    EXPECT_EQ(elmFamily(0), ElmFamily::older);
    EXPECT_EQ(elmFamily(32), ElmFamily::older);
    EXPECT_EQ(elmFamily(64), ElmFamily::can11);
    EXPECT_EQ(elmFamily(128), ElmFamily::can11);
    EXPECT_EQ(elmFamily(256), ElmFamily::can29);
    EXPECT_EQ(elmFamily(512), ElmFamily::can29);
}

// The unit kept to: the engine when it answers 0100, else the one naming the most PIDs.
TEST(ElmUnits, ChosenFromTheAnswersTo0100) {
    struct Row {
        const char* what;
        std::string text;
        ElmFamily family;
        ElmUnit unit;
    };
    const Row rows[] = {
        {"engine second on K-line",
         "48 6B 18 41 00 80 00 00 00 44\r48 6B 10 41 00 BE 3F B8 13 11\r",
         ElmFamily::older,
         {0x10}},
        {"no engine on K-line: the most PIDs",
         "48 6B 18 41 00 80 00 00 00 44\r48 6B 11 41 00 BE 3F B8 13 11\r48 6B 1A 41 00 80 00 01 00 "
         "44\r",
         ElmFamily::older,
         {0x11}},
        {"engine on CAN 11",
         "7E9 06 41 00 FF FF FF FF\r7E8 06 41 00 80 00 00 01\r",
         ElmFamily::can11,
         {0x07, 0xE8}},
        {"no engine on CAN 11",
         "7EA 06 41 00 80 00 00 01\r7E9 06 41 00 BE 3F B8 13\r",
         ElmFamily::can11,
         {0x07, 0xE9}},
        {"no engine on CAN 29",
         "18 DA F1 18 06 41 00 BE 3F B8 13 00\r18 DA F1 1A 06 41 00 80 00 00 01 00\r",
         ElmFamily::can29,
         {0x18, 0xDA, 0xF1, 0x18}},
        {"headers off: none", "41 00 BE 3F B8 13\r", ElmFamily::can11, {}},
        {"no answer", "NO DATA\r", ElmFamily::can11, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(elmChooseUnit(row.text, row.family), row.unit);
    }
}

TEST(ElmUnits, OnlyTheUnitKeptToAnswers) {
    const std::string both = "7E9 04 41 0C 00 00 00 00 00\r7E8 04 41 0C 1A F8 00 00 00\r";
    const ElmAnswer gearbox = readElmAnswer(both, "010C", ElmFamily::can11, 1, 0x0C, {0x07, 0xE9});
    ASSERT_EQ(gearbox.outcome, ElmOutcome::frame);
    EXPECT_EQ(gearbox.frame[1], 0xE9);
    EXPECT_EQ(readElmAnswer("7E8 04 41 0C 1A F8 00 00 00\r", "010C", ElmFamily::can11, 1, 0x0C,
                            {0x07, 0xE9})
                  .outcome,
              ElmOutcome::refused);
}

}  // namespace
