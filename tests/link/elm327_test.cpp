// The link's operations with an ELM327 adapter on the port: against a scripted adapter for
// the exact answers of real ones, and against the simulated adapter and car.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "link/Unit3.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An adapter that answers each command line from a script, on a virtual clock. It listens
// at one rate; at any other its bytes and the PC's are garbage to each other.
class ScriptedElm : public BytePort {
public:
    struct Chunk {
        std::int64_t afterMs;  // from the end of the command line
        std::string text;
    };

    std::uint32_t rate = 38400;  // 0: nothing on the port
    bool noiseAtOtherRates = false;
    // Every answer this much later, echo and all, as over Bluetooth or from a slow clone.
    std::int64_t lateMs = 0;
    // Command lines that came while an earlier answer was still on its way.
    int linesBeforePrompt = 0;
    std::map<std::string, std::vector<Chunk>> script;
    std::vector<Chunk> unknown{{1, "?\r\r>"}};

    std::vector<std::string> lines;      // command lines heard at the adapter's rate
    std::vector<std::uint32_t> speeds;   // every setSpeed
    std::vector<std::uint8_t> boxBytes;  // every byte that went out at 9600

    void say(const std::string& command, std::string answer, std::int64_t afterMs = 1) {
        script[command] = {{afterMs, std::move(answer)}};
    }
    std::int64_t nowMs() const { return nowUs_ / 1000; }

    void openPort(std::uint8_t) override { speed_ = 9600; }
    void reopenPort(std::uint8_t) override { speed_ = 9600; }
    void closePort() override {}
    bool portHealthy() override { return true; }
    bool setSpeed(std::uint32_t baud) override {
        speeds.push_back(baud);
        speed_ = baud;
        return true;
    }
    void purgePort() override {
        while (!queue_.empty() && queue_.front().first <= nowUs_) queue_.pop_front();
    }
    void writeByte(std::uint8_t b) override {
        if (speed_ == 9600) boxBytes.push_back(b);
        if (speed_ != rate) {
            if (noiseAtOtherRates) put(nowUs_ + 500, "\xF3>\x9C");
            return;
        }
        if (b != '\r') {
            line_ += static_cast<char>(b);
            return;
        }
        if (!queue_.empty() && queue_.back().first > nowUs_) ++linesBeforePrompt;
        lines.push_back(line_);
        const auto it = script.find(line_);
        for (const Chunk& c : it == script.end() ? unknown : it->second)
            put(nowUs_ + (c.afterMs + lateMs) * 1000, c.text);
        line_.clear();
    }
    std::uint8_t readByte(std::uint16_t timeoutMs) override {
        const std::int64_t until = nowUs_ + timeoutMs * 1000;
        if (queue_.empty() || queue_.front().first > until) {
            nowUs_ = until;
            timedOut_ = true;
            return 0;
        }
        nowUs_ = std::max(nowUs_, queue_.front().first);
        const std::uint8_t b = queue_.front().second;
        queue_.pop_front();
        timedOut_ = false;
        return b;
    }
    bool timedOut() const override { return timedOut_; }

private:
    void put(std::int64_t atUs, const std::string& text) {
        // In time order; bytes of one time in the order they were put.
        auto at = std::upper_bound(queue_.begin(), queue_.end(), atUs,
                                   [](std::int64_t t, const auto& q) { return t < q.first; });
        for (const char c : text)
            at = std::next(queue_.insert(at, {atUs, static_cast<std::uint8_t>(c)}));
    }

    std::uint32_t speed_ = 9600;
    std::string line_;
    std::int64_t nowUs_ = 0;
    bool timedOut_ = false;
    std::deque<std::pair<std::int64_t, std::uint8_t>> queue_;
};

// A clone as it answers after a reset: echo on, then off from ATE0 on (its own echo comes).
struct Scripted {
    Scripted() : link(port, [this] { return port.nowMs(); }) {
        port.openPort(0);
        port.say("ATI", "ATI\rELM327 v1.5\r\r>");
        port.say("ATZ", "ATZ\r\r\rELM327 v1.5\r\r>", 600);
        port.say("ATE0", "ATE0\rOK\r\r>");
        for (const char* s : {"ATL0", "ATH1", "ATAT1", "ATSP0"}) port.say(s, "OK\r\r>");
        port.say("0100", "SEARCHING...\r7E8 06 41 00 BE 3F B8 13 00 \r\r>", 100);
        port.say("ATDPN", "A6\r\r>");
        port.say("010C", "7E8 04 41 0C 1A F8 00 00 00 \r\r>", 60);
        port.say("010C1", "7E8 04 41 0C 1A F8 00 00 00 \r\r>", 10);
    }
    // Found and identified, as the connect step leaves it.
    std::uint16_t connect() {
        link.pingBox();
        if (!link.findElm327()) return 0;
        return link.readBoxIdentity();
    }
    ScriptedElm port;
    BoxLink link;
};

const std::vector<std::string> initialisation = {"ATZ",   "ATE0", "ATL0", "ATH1", "ATAT1",
                                                 "ATSP0", "ATI",  "0100", "ATDPN"};

// --- the search --------------------------------------------------------------------------

TEST(ElmSearch, TriesTheUsualRatesInOrderAndStaysAtTheOneThatAnswers) {
    struct Row {
        std::uint32_t rate;
        std::vector<std::uint32_t> speeds;
    };
    const Row rows[] = {
        {38400, {38400}},
        {9600, {38400, 9600}},
        {115200, {38400, 9600, 115200}},
        {19200, {38400, 9600, 115200, 57600, 19200}},
        {500000, {38400, 9600, 115200, 57600, 19200, 230400, 500000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        Scripted s;
        s.port.rate = row.rate;
        s.link.pingBox();
        EXPECT_EQ(s.port.boxBytes, Bytes{3}) << "the box's ping, as always";
        EXPECT_TRUE(s.link.timedOut());
        // At 9600 the adapter took the box's byte in: its line is that and ATI, which it
        // does not know.
        if (row.rate == 9600) s.port.say("\x03ATI", "?\r\r>");
        s.port.noiseAtOtherRates = true;
        EXPECT_TRUE(s.link.findElm327());
        EXPECT_FALSE(s.link.timedOut());
        EXPECT_TRUE(s.link.isElm327());
        EXPECT_EQ(s.port.speeds, row.speeds);
        // The rate is taken once a second ATI at it was answered too.
        ASSERT_EQ(s.port.lines.size(), 2u);
        EXPECT_TRUE(s.port.lines[0].ends_with("ATI"));
        EXPECT_EQ(s.port.lines[1], "ATI");
    }
}

// Each rate waits long enough for an answer 300 ms late (a Bluetooth adapter).
TEST(ElmSearch, NothingOnThePortTakesAboutFourSecondsAndLeavesTheBoxsRate) {
    Scripted s;
    s.port.rate = 0;
    s.link.pingBox();
    EXPECT_FALSE(s.link.findElm327());
    EXPECT_TRUE(s.link.timedOut());
    EXPECT_FALSE(s.link.isElm327());
    EXPECT_GE(s.port.nowMs(), 3000);
    EXPECT_LE(s.port.nowMs(), 4500);
    EXPECT_EQ(s.port.speeds.size(), 8u);
    EXPECT_EQ(s.port.speeds.back(), 9600u);
    // The next ping is the box's again.
    s.port.boxBytes.clear();
    s.link.pingBox();
    EXPECT_EQ(s.port.boxBytes, Bytes{3});
}

TEST(ElmSearch, OnceFoundThePortStaysAnAdapterPortUntilOpenedAgain) {
    Scripted s;
    ASSERT_EQ(s.connect(), 128);
    s.port.boxBytes.clear();
    s.port.lines.clear();
    s.link.pingBox();  // the next connect: the adapter at its rate, no box command
    EXPECT_FALSE(s.link.timedOut());
    EXPECT_TRUE(s.port.boxBytes.empty());
    EXPECT_EQ(s.port.lines, (std::vector<std::string>{"ATI", "ATI"}));

    s.link.reopenPort(0);
    EXPECT_FALSE(s.link.isElm327());
    s.link.pingBox();
    EXPECT_EQ(s.port.boxBytes, Bytes{3});
}

// --- identity ------------------------------------------------------------------------------

TEST(ElmIdentity, InitialisesAsClonesNeedAndReadsVersionChipAndProtocol) {
    Scripted s;
    EXPECT_EQ(s.connect(), 128);
    EXPECT_EQ(std::vector(s.port.lines.begin() + 2, s.port.lines.end()), initialisation);
    EXPECT_EQ(s.link.protocolMask, 128);
    EXPECT_EQ(s.link.firmwareVersion, 150);
    EXPECT_EQ(s.link.chipNumber, 327);
    EXPECT_FALSE(s.link.timedOut());
}

TEST(ElmIdentity, ProtocolNumberToProtocolWord) {
    const std::pair<const char*, std::uint16_t> rows[] = {
        {"A1", 16}, {"2", 32},  {"A3", 1}, {"4", 4}, {"A5", 8}, {"A6", 128}, {"7", 512},
        {"A8", 64}, {"9", 256}, {"A0", 0}, {"0", 0}, {"AB", 0}, {"?", 0},    {"A", 0},
    };
    for (const auto& [answer, word] : rows) {
        SCOPED_TRACE(answer);
        Scripted s;
        s.link.protocolMask = 999;
        s.port.say("ATDPN", std::string(answer) + "\r\r>");
        EXPECT_EQ(s.connect(), word);
        EXPECT_EQ(s.link.protocolMask, word);
    }
}

TEST(ElmIdentity, VersionFromTheAdaptersAnswer) {
    const std::pair<const char*, std::uint16_t> rows[] = {
        {"ELM327 v1.5", 150},
        {"ELM327 v2.1", 210},
        {"ELM327 v1.4b", 140},
        {"ELM327 v1.03", 103},
        {"OBDII to RS232 Interpreter", 0},
    };
    for (const auto& [text, version] : rows) {
        SCOPED_TRACE(text);
        Scripted s;
        s.port.say("ATI", std::string(text) + "\r\r>");
        s.port.say("ATZ", "\r\r" + std::string(text) + "\r\r>");
        s.connect();
        EXPECT_EQ(s.link.firmwareVersion, version);
    }
}

// The first request lets the adapter search: a K-line car takes seconds, and the wait
// lasts as long as the adapter reports progress.
TEST(ElmIdentity, WaitsForTheAdaptersProtocolSearch) {
    Scripted s;
    s.port.script["0100"] = {{50, "SEARCHING...\r"},
                             {7000, "BUS INIT: ..."},
                             {9000, "OK\r"},
                             {9100, "48 6B 10 41 00 BE 3E B8 11 C9 \r\r>"}};
    s.port.say("ATDPN", "A3\r\r>");
    EXPECT_EQ(s.connect(), 1);
    EXPECT_GE(s.port.nowMs(), 9100);
}

TEST(ElmIdentity, NoCarGivesProtocolWordZero) {
    Scripted s;
    s.port.say("0100", "SEARCHING...\rUNABLE TO CONNECT\r\r>", 5000);
    s.port.say("ATDPN", "A0\r\r>");
    EXPECT_EQ(s.connect(), 0);
    EXPECT_FALSE(s.link.timedOut());
}

TEST(ElmIdentity, AnAdapterThatStopsAnsweringEndsTheIdentityBounded) {
    Scripted s;
    s.link.pingBox();
    ASSERT_TRUE(s.link.findElm327());
    s.port.script.erase("ATZ");
    s.port.unknown = {};
    const std::int64_t start = s.port.nowMs();
    EXPECT_EQ(s.link.readBoxIdentity(), 0);
    EXPECT_TRUE(s.link.timedOut());
    EXPECT_LE(s.port.nowMs() - start, 3500);
}

TEST(ElmIdentity, HeadersRefusedMeansNoUsableProtocol) {
    Scripted s;
    s.port.say("ATH1", "?\r\r>");
    EXPECT_EQ(s.connect(), 0);
}

// --- requests ------------------------------------------------------------------------------

TEST(ElmRequest, FrameInTheBoxLayoutAndTheDataFromA) {
    Scripted s;
    ASSERT_EQ(s.connect(), 128);
    ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
    EXPECT_EQ(Bytes(s.link.rxBuffer.begin(), s.link.rxBuffer.begin() + 10),
              (Bytes{0x07, 0xE8, 0x04, 0x41, 0x0C, 0x1A, 0xF8, 0x00, 0x00, 0x00}));
    EXPECT_EQ(s.link.replyData[reply::A], 0x1A);
    EXPECT_EQ(s.link.replyData[reply::B], 0xF8);
    EXPECT_EQ(s.link.dataLength, 5u);  // as the box: the frame's bytes from A on
    EXPECT_EQ(s.link.lastReply, 10);
}

TEST(ElmRequest, TwentyNineBitFramesPutAAtIndexSeven) {
    Scripted s;
    s.port.say("ATDPN", "A7\r\r>");
    s.port.say("0105", "18 DA F1 10 03 41 05 7B 00 00 00 00 \r\r>");
    ASSERT_EQ(s.connect(), 512);
    ASSERT_TRUE(s.link.obdRequest(1, 0x05));
    EXPECT_EQ(s.link.replyData[reply::A], 0x7B);
}

TEST(ElmRequest, FreezeFrameRequestsNameFrameZero) {
    Scripted s;
    s.port.say("020C00", "7E8 05 42 0C 00 1A F8 00 00 \r\r>");
    ASSERT_EQ(s.connect(), 128);
    ASSERT_TRUE(s.link.obdRequest(2, 0x0C));
    EXPECT_EQ(s.port.lines.back(), "020C00");
    EXPECT_EQ(s.link.replyData[reply::A], 0x00);  // the frame number; the value begins at B
    EXPECT_EQ(s.link.replyData[reply::B], 0x1A);
}

TEST(ElmRequest, CodesAndClearWithoutPid) {
    Scripted s;
    s.port.say("03", "7E8 10 08 43 03 01 00 02 00 \r7E8 21 03 00 00 00 00 00 00 \r\r>");
    s.port.say("04", "7E8 01 44 00 00 00 00 00 00 \r\r>");
    ASSERT_EQ(s.connect(), 128);
    ASSERT_TRUE(s.link.obdRequest(3, noPid));
    EXPECT_EQ(Bytes(s.link.replyData.begin(), s.link.replyData.end()),
              (Bytes{0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));
    s.link.obdRequest(4, noPid);
    EXPECT_FALSE(s.link.timedOut());
    EXPECT_EQ(s.port.lines.back(), "04");
}

// What each kind of answer makes of the request: data, a refusal, or a failure that the
// screens treat as an answer that never came. None touches replyData but a frame.
TEST(ElmRequest, RefusalsFailuresAndSilence) {
    struct Row {
        const char* what;
        std::vector<ScriptedElm::Chunk> answer;
        bool timedOut;
    };
    const Row rows[] = {
        {"NO DATA", {{30, "NO DATA\r\r>"}}, false},
        {"negative answer", {{30, "7E8 03 7F 01 12 00 00 00 00 \r\r>"}}, false},
        {"CAN ERROR", {{30, "CAN ERROR\r\r>"}}, true},
        {"STOPPED", {{30, "STOPPED\r\r>"}}, true},
        {"BUFFER FULL", {{30, "7E8 04 41 0C 1A F8 00 00 00 \rBUFFER FULL\r\r>"}}, true},
        {"?", {{30, "?\r\r>"}}, true},
        {"no prompt", {{30, "7E8 04 41 0C 1A F8 00 00 00 \r"}}, true},
        {"silence", {}, true},
        {"an endless line", {{30, std::string(100000, '4')}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scripted s;
        ASSERT_EQ(s.connect(), 128);
        s.link.replyData = {1, 2, 3, 4, 5, 6};
        s.port.script["010C"] = row.answer;
        const std::int64_t start = s.port.nowMs();
        EXPECT_FALSE(s.link.obdRequest(1, 0x0C));
        EXPECT_EQ(s.link.timedOut(), row.timedOut);
        EXPECT_EQ(s.link.replyData, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
        EXPECT_LE(s.port.nowMs() - start, 21000) << "every read is bounded";
    }
}

TEST(ElmRequest, SilentAdapterTimesOutWithinASecond) {
    Scripted s;
    ASSERT_EQ(s.connect(), 128);
    s.port.script["010C"] = {};
    const std::int64_t start = s.port.nowMs();
    s.link.obdRequest(1, 0x0C);
    EXPECT_TRUE(s.link.timedOut());
    EXPECT_LE(s.port.nowMs() - start, 1000);
}

// From v1.3 on, a PID asked for again carries the count of answers its first request
// brought, so the adapter need not wait for more.
TEST(ElmRequest, AnswerCountFromTheSecondRequestOn) {
    Scripted s;
    ASSERT_EQ(s.connect(), 128);
    ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
    ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
    ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
    EXPECT_EQ(std::vector(s.port.lines.end() - 3, s.port.lines.end()),
              (std::vector<std::string>{"010C", "010C1", "010C1"}));

    s.port.say("010D", "7E8 03 41 0D 32 00 00 00 00 \r7E9 03 41 0D 32 00 00 00 00 \r\r>");
    s.port.say("010D2", "7E8 03 41 0D 32 00 00 00 00 \r7E9 03 41 0D 32 00 00 00 00 \r\r>");
    s.link.obdRequest(1, 0x0D);
    s.link.obdRequest(1, 0x0D);
    EXPECT_EQ(s.port.lines.back(), "010D2");
}

TEST(ElmRequest, NoAnswerCountBeforeVersion13OrWhenTheAdapterRefusesIt) {
    {
        Scripted s;
        s.port.say("ATI", "ELM327 v1.2\r\r>");
        ASSERT_EQ(s.connect(), 128);
        s.link.obdRequest(1, 0x0C);
        s.link.obdRequest(1, 0x0C);
        EXPECT_EQ(s.port.lines.back(), "010C");
    }
    {
        Scripted s;  // a clone that claims v1.5 and does not know the digit
        s.port.say("010C1", "?\r\r>");
        ASSERT_EQ(s.connect(), 128);
        s.link.obdRequest(1, 0x0C);
        EXPECT_TRUE(s.link.obdRequest(1, 0x0C));
        EXPECT_FALSE(s.link.timedOut());
        s.link.obdRequest(1, 0x0C);
        EXPECT_EQ(std::vector(s.port.lines.end() - 4, s.port.lines.end()),
                  (std::vector<std::string>{"010C", "010C1", "010C", "010C"}));
    }
}

// --- adapters as they really behave ---------------------------------------------------------

// Answers late at whatever rate the adapter listens at (Bluetooth, slow clones): found at its
// own rate, each command answered by its own answer, no command sent before the prompt.
TEST(ElmLate, ConnectsAndPollsAtEveryRateWithAnswersLate) {
    for (const std::uint32_t rate : {38400u, 9600u, 115200u, 19200u}) {
        for (const std::int64_t late : {0, 150, 300}) {
            SCOPED_TRACE(std::to_string(rate) + " baud, " + std::to_string(late) + " ms late");
            Scripted s;
            s.port.rate = rate;
            s.port.lateMs = late;
            s.port.say(
                "\x03"
                "ATI",
                "?\r\r>");  // the box's ping heard at 9600
            s.port.noiseAtOtherRates = true;
            ASSERT_EQ(s.connect(), 128);
            EXPECT_EQ(s.link.firmwareVersion, 150);
            EXPECT_EQ(s.port.speeds.back(), rate);
            ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
            EXPECT_EQ(s.link.replyData[reply::A], 0x1A);
            EXPECT_EQ(std::vector(s.port.lines.end() - 10, s.port.lines.end() - 1), initialisation);
            EXPECT_EQ(s.port.linesBeforePrompt, 0);
        }
    }
}

// A wait that ran out: a lone CR and its prompt before the next command; the late answer
// is not taken for the next command's.
TEST(ElmLate, AnAnswerLaterThanItsWaitIsNotTakenForTheNext) {
    Scripted s;
    ASSERT_EQ(s.connect(), 128);
    s.port.say("010D", "7E8 03 41 0D 32 00 00 00 00 \r\r>", 1500);
    s.port.say("", "7E8 03 41 0D 32 00 00 00 00 \r\r>", 1500);  // a CR repeats the command
    s.port.say("0105", "7E8 03 41 05 7B 00 00 00 00 \r\r>", 20);
    EXPECT_FALSE(s.link.obdRequest(1, 0x0D));
    EXPECT_TRUE(s.link.timedOut());
    ASSERT_TRUE(s.link.obdRequest(1, 0x05));
    EXPECT_EQ(s.link.replyData[reply::A], 0x7B);
    EXPECT_EQ(std::vector(s.port.lines.end() - 3, s.port.lines.end()),
              (std::vector<std::string>{"010D", "", "0105"}));
}

// An answer later than the probe's wait arrives while the next rate is probed: a rate is
// only taken when it answers twice, so no rate the adapter does not listen at is taken.
TEST(ElmLate, AnEarlierRatesLateAnswerIsNotTakenForTheNextRate) {
    Scripted s;
    s.port.rate = 9600;
    s.port.say(
        "\x03"
        "ATI",
        "?\r\r>", 700);
    s.port.say("ATI", "ATI\rELM327 v1.5\r\r>", 700);
    s.link.pingBox();
    EXPECT_FALSE(s.link.findElm327());
    EXPECT_EQ(s.port.speeds.back(), 9600u);
    EXPECT_FALSE(s.link.isElm327());
}

TEST(ElmSettings, EachSettingTheFramesNeedMustSayOk) {
    const std::pair<const char*, std::uint16_t> rows[] = {
        {"ATE0", 0}, {"ATL0", 0}, {"ATH1", 0}, {"ATSP0", 0}, {"ATAT1", 128}};
    for (const auto& [command, word] : rows) {
        SCOPED_TRACE(command);
        Scripted s;
        s.port.say(command, "?\r\r>");
        EXPECT_EQ(s.connect(), word);
        EXPECT_FALSE(s.link.timedOut());
    }
}

// After ATZ the banner may follow the echo by seconds; after the echo of 0100 a clone may
// search for the protocol without a word.
TEST(ElmSettings, AnEchoIsNotTheAnswersFirstByte) {
    {
        Scripted s;
        s.port.script["ATZ"] = {{1, "ATZ\r"}, {1600, "\r\rELM327 v1.5\r\r>"}};
        EXPECT_EQ(s.connect(), 128);
    }
    {
        Scripted s;
        s.port.script["0100"] = {{1, "0100\r"}, {6000, "7E8 06 41 00 BE 3F B8 13 00 \r\r>"}};
        EXPECT_EQ(s.connect(), 128);
    }
}

// An adapter that restarted (a supply dip while cranking) is set up again, with the car's
// protocol, and polling carries on.
TEST(ElmReset, RecognisedInAnAnswerAndSetUpAgain) {
    const std::pair<const char*, std::string> rows[] = {
        {"banner", "\r\rELM327 v1.5\r\r>"},
        {"LV RESET", "LV RESET\r\r>"},
        {"echo back on", "010D\rSEARCHING...\r41 0D 32 \r\r>"},
    };
    for (const auto& [what, answer] : rows) {
        SCOPED_TRACE(what);
        Scripted s;
        ASSERT_EQ(s.connect(), 128);
        s.port.say("010D", answer, 20);
        s.port.say("ATSP6", "OK\r\r>");
        const std::size_t before = s.port.lines.size();
        EXPECT_FALSE(s.link.obdRequest(1, 0x0D));
        EXPECT_EQ(std::vector(s.port.lines.begin() + static_cast<std::ptrdiff_t>(before) + 1,
                              s.port.lines.end()),
                  (std::vector<std::string>{"ATE0", "ATL0", "ATH1", "ATAT1", "ATSP6"}));
        ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
        EXPECT_EQ(s.link.replyData[reply::A], 0x1A);
    }
}

// A request with the answer count digit that brings no frame is asked again without it;
// when that answers, the digit is left off: for the adapter when it did not take the
// digit, for that PID otherwise.
TEST(ElmCountDigit, NoFrameWithTheDigitAsksAgainWithoutIt) {
    struct Row {
        const char* what;
        std::vector<ScriptedElm::Chunk> answer;
        bool forTheAdapter;
    };
    const Row rows[] = {
        {"NO DATA", {{30, "NO DATA\r\r>"}}, false},
        {"?WRONG HEXCHAR COUNT", {{30, "?WRONG HEXCHAR COUNT\r\r>"}}, true},
        {"?", {{30, "?\r\r>"}}, true},
        {"another PID's frame", {{30, "7E8 03 41 0D 32 00 00 00 00 \r\r>"}}, false},
        {"nothing in time", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Scripted s;
        s.port.say("010D", "7E8 03 41 0D 32 00 00 00 00 \r\r>");
        s.port.say("010D1", "7E8 03 41 0D 32 00 00 00 00 \r\r>");
        ASSERT_EQ(s.connect(), 128);
        s.link.obdRequest(1, 0x0D);
        s.link.obdRequest(1, 0x0C);
        s.port.script["010C1"] = row.answer;
        s.port.script[""] = {{1, "?\r\r>"}};
        s.port.say("010C", "7E8 04 41 0C 0B B8 00 00 00 \r\r>");
        ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
        EXPECT_EQ(s.link.replyData[reply::A], 0x0B);
        EXPECT_FALSE(s.link.timedOut());
        s.link.obdRequest(1, 0x0C);
        EXPECT_EQ(s.port.lines.back(), "010C");
        s.link.obdRequest(1, 0x0D);
        EXPECT_EQ(s.port.lines.back(), row.forTheAdapter ? "010D" : "010D1");
    }
}

// A clone that says OK to ATH1 and keeps headers off: its frames are read all the same.
TEST(ElmHeadersOff, ConnectsAndPollsWithoutHeaders) {
    Scripted s;
    s.port.say("0100", "SEARCHING...\r41 00 BE 3F B8 13 \r\r>", 100);
    s.port.say("010C", "41 0C 1A F8 \r\r>", 60);
    s.port.say("03", "008\r0: 43 03 01 00 02 00\r1: 03 00 00 00 00 00 00\r\r>");
    ASSERT_EQ(s.connect(), 128);
    ASSERT_TRUE(s.link.obdRequest(1, 0x0C));
    EXPECT_EQ(s.link.replyData[reply::A], 0x1A);
    EXPECT_EQ(s.link.replyData[reply::B], 0xF8);
    ASSERT_TRUE(s.link.obdRequest(3, noPid));
    EXPECT_EQ(s.link.rxBuffer[4], 3);  // the count of codes
    EXPECT_EQ(Bytes(s.link.replyData.begin(), s.link.replyData.end()),
              (Bytes{0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));
}

// Without the engine's address among the answers to 0100, the unit naming the most PIDs is
// kept to for every later request.
TEST(ElmUnits, TheUnitChosenAtConnectAnswersEveryRequest) {
    Scripted s;
    s.port.say("ATDPN", "A3\r\r>");
    s.port.say("0100", "48 6B 18 41 00 80 00 00 00 44\r48 6B 11 41 00 BE 3F B8 13 11\r\r>");
    s.port.say("0105", "48 6B 18 41 05 10 00\r48 6B 11 41 05 7B 11\r\r>");
    s.port.say("03", "48 6B 18 43 00 00 00 00 00 00 00\r48 6B 11 43 01 00 00 00 00 00 00\r\r>");
    ASSERT_EQ(s.connect(), 1);
    ASSERT_TRUE(s.link.obdRequest(1, 0x05));
    EXPECT_EQ(s.link.replyData[reply::A], 0x7B);
    ASSERT_TRUE(s.link.obdRequest(3, noPid));
    EXPECT_EQ(s.link.rxBuffer[4], 0x01);  // the engine's code, not the other unit's none
    s.port.say("010D", "48 6B 18 41 0D 32 00\r\r>");  // only the other unit knows it
    EXPECT_FALSE(s.link.obdRequest(1, 0x0D));
    EXPECT_FALSE(s.link.timedOut());
}

// --- against the simulated adapter -----------------------------------------------------------

struct SimCar {
    explicit SimCar(sim::Vehicle v, sim::ElmOptions o = {})
        : box(std::move(v), o), link(box, [this] { return box.nowUs() / 1000; }) {
        box.openPort(0);
    }
    std::uint16_t connect() {
        link.pingBox();
        if (!link.findElm327()) return 0;
        return link.readBoxIdentity();
    }
    sim::SimulatedBox box;
    BoxLink link;
};

sim::Vehicle withMask(sim::Vehicle v, std::uint16_t mask) {
    v.protocolMask = mask;
    return v;
}

TEST(ElmSimulated, EveryProtocolFamilyIdentifiesAndAnswersAsTheBoxWould) {
    for (const std::uint16_t mask : {1, 4, 8, 16, 32, 64, 128, 256, 512}) {
        SCOPED_TRACE(mask);
        const sim::Vehicle car = withMask(sim::j1850AllPids(), mask);
        SimCar elm(car);
        EXPECT_EQ(elm.connect(), mask);
        EXPECT_EQ(elm.link.chipNumber, 327);
        EXPECT_EQ(elm.link.firmwareVersion, 150);

        sim::SimulatedBox box(car);
        box.openPort(0);
        BoxLink boxLink(box);
        boxLink.readBoxIdentity();
        for (const std::uint8_t pid : {0x00, 0x0C, 0x0D, 0x1C}) {
            SCOPED_TRACE(pid);
            ASSERT_TRUE(elm.link.obdRequest(1, pid));
            ASSERT_TRUE(boxLink.obdRequest(1, pid));
            EXPECT_EQ(elm.link.replyData, boxLink.replyData);
            EXPECT_EQ(elm.link.dataLength, boxLink.dataLength);
        }
    }
}

TEST(ElmSimulated, FoundAtEachRateItListensAt) {
    for (const std::uint32_t baud : {9600u, 38400u, 115200u, 500000u}) {
        SCOPED_TRACE(baud);
        sim::ElmOptions o;
        o.baud = baud;
        SimCar elm(sim::dieselCan29(), o);
        EXPECT_EQ(elm.connect(), 512);
        EXPECT_EQ(elm.box.speed(), baud);
    }
}

TEST(ElmSimulated, TroubleCodesFreezeFrameAndClear) {
    sim::Vehicle car = withMask(sim::petrolIso9141(), 128);
    car.storedCodes = {0x0100, 0x0200, 0x0300};
    SimCar elm(car);
    ASSERT_EQ(elm.connect(), 128);
    ASSERT_TRUE(elm.link.obdRequest(3, noPid));  // three codes: two CAN frames
    EXPECT_EQ(Bytes(elm.link.replyData.begin(), elm.link.replyData.end()),
              (Bytes{0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));
    EXPECT_EQ(elm.link.rxBuffer[4], 3);  // the count of codes

    ASSERT_TRUE(elm.link.obdRequest(2, 0x02));
    EXPECT_EQ(elm.link.replyData[reply::B] * 256 + elm.link.replyData[reply::C], car.freezeCode);

    elm.link.obdRequest(4, noPid);
    EXPECT_FALSE(elm.link.timedOut());
    ASSERT_TRUE(elm.link.obdRequest(3, noPid));
    EXPECT_EQ(elm.link.rxBuffer[4], 0);
}

TEST(ElmSimulated, TheEnginesAnswerWhenTheGearboxAnswersFirst) {
    sim::ElmOptions o;
    o.secondEcu = true;
    o.secondEcuFirst = true;
    SimCar elm(withMask(sim::petrolIso9141(), 128), o);
    ASSERT_EQ(elm.connect(), 128);
    sim::SimulatedBox box(withMask(sim::petrolIso9141(), 128));
    box.openPort(0);
    BoxLink boxLink(box);
    boxLink.readBoxIdentity();
    for (int i = 0; i < 2; ++i) {  // the plain request, then with the count of two
        ASSERT_TRUE(elm.link.obdRequest(1, 0x00));
        ASSERT_TRUE(boxLink.obdRequest(1, 0x00));
        EXPECT_EQ(elm.link.replyData, boxLink.replyData);
        EXPECT_EQ(elm.link.rxBuffer[1], 0xE8);
    }
}

TEST(ElmSimulated, NoCarIsProtocolWordZero) {
    SimCar elm(sim::noCar());
    EXPECT_EQ(elm.connect(), 0);
    EXPECT_TRUE(elm.link.isElm327());
    EXPECT_EQ(elm.link.chipNumber, 327);
}

TEST(ElmSimulated, AResetInTheMiddleFailsThatRequestOnly) {
    SimCar elm(withMask(sim::petrolIso9141(), 128));
    ASSERT_EQ(elm.connect(), 128);
    sim::ElmFault reset;
    reset.kind = sim::ElmFaultKind::reset;
    reset.byteIndex = 3;
    elm.box.armFault(reset);
    EXPECT_FALSE(elm.link.obdRequest(1, 0x0C));
    EXPECT_TRUE(elm.link.timedOut());
}

TEST(ElmSimulated, EndlessLineIsBounded) {
    SimCar elm(withMask(sim::petrolIso9141(), 128));
    ASSERT_EQ(elm.connect(), 128);
    sim::ElmFault endless;
    endless.kind = sim::ElmFaultKind::endlessLine;
    elm.box.armFault(endless);
    const double start = elm.box.nowMs();
    EXPECT_FALSE(elm.link.obdRequest(1, 0x0C));
    EXPECT_TRUE(elm.link.timedOut());
    EXPECT_LE(elm.box.nowMs() - start, 21000);
}

// The simulated adapter with the faults of real ones, against the box on the same car: the
// same data whatever the family.
TEST(ElmSimulated, ClonesWithoutHeadersAndAGearboxAnsweringFirst) {
    struct Row {
        const char* what;
        sim::ElmOptions options;
    };
    sim::ElmOptions headersOff;
    headersOff.headersStayOff = true;
    sim::ElmOptions gearboxFirst;
    gearboxFirst.secondEcu = true;
    gearboxFirst.secondEcuFirst = true;
    const Row rows[] = {{"headers off", headersOff}, {"gearbox first", gearboxFirst}};
    for (const Row& row : rows) {
        for (const std::uint16_t mask : {1, 8, 32, 128, 512}) {
            SCOPED_TRACE(std::string(row.what) + ", protocol " + std::to_string(mask));
            sim::Vehicle car = withMask(sim::j1850AllPids(), mask);
            car.storedCodes = {0x0100, 0x0143};
            for (auto& [pid, value] : car.mode1Values) value = sim::fixedValue(value(0));
            SimCar elm(car, row.options);
            ASSERT_EQ(elm.connect(), mask);
            sim::SimulatedBox box(car);
            box.openPort(0);
            BoxLink boxLink(box);
            boxLink.readBoxIdentity();
            for (const auto& [mode, pid] : {std::pair<std::uint8_t, std::uint8_t>{1, 0x00},
                                            {1, 0x01},
                                            {1, 0x0D},
                                            {1, 0x05},
                                            {3, noPid},
                                            {1, 0x0D}}) {
                SCOPED_TRACE(pid);
                ASSERT_TRUE(elm.link.obdRequest(mode, pid));
                ASSERT_TRUE(boxLink.obdRequest(mode, pid));
                // The message's bytes; on K-line and J1850 a headerless frame's check byte
                // is the link's own.
                const std::size_t n = boxLink.dataLength - (mask < 64 ? 1 : 0);
                EXPECT_EQ(Bytes(elm.link.replyData.begin(), elm.link.replyData.begin() + n),
                          Bytes(boxLink.replyData.begin(), boxLink.replyData.begin() + n));
                const std::size_t count = mask >= 256 ? 6 : 4;  // of codes, in mode 3
                EXPECT_EQ(elm.link.rxBuffer[count], boxLink.rxBuffer[count]);
            }
        }
    }
}

// A restart in the middle of live data: that request fails, the adapter is set up again
// and the next requests are answered, within two seconds.
TEST(ElmSimulated, AResetDuringLiveDataIsRecovered) {
    for (const std::uint16_t mask : {128, 512}) {
        SCOPED_TRACE(mask);
        sim::ElmOptions o;
        o.resetAfterRequests = 5;
        SimCar elm(withMask(sim::petrolIso9141(), mask), o);
        ASSERT_EQ(elm.connect(), mask);
        int failed = 0;
        double failedAtMs = -1;
        double recoveredAtMs = -1;
        for (int i = 0; i < 12; ++i) {
            const bool ok = elm.link.obdRequest(1, 0x0D);
            if (!ok) {
                ++failed;
                failedAtMs = elm.box.nowMs();
            } else if (failedAtMs >= 0 && recoveredAtMs < 0) {
                recoveredAtMs = elm.box.nowMs();
            }
        }
        EXPECT_EQ(failed, 1);
        ASSERT_GE(recoveredAtMs, 0);
        EXPECT_LE(recoveredAtMs - failedAtMs, 2000);
        EXPECT_FALSE(elm.box.elm().echo());
        EXPECT_TRUE(elm.box.elm().headers());
    }
}

// Every byte 300 ms late, the echo too (Bluetooth), at each end of the rate search and at
// the usual rate: found at its rate, identified, and polled.
TEST(ElmSimulated, ConnectsAndPollsWithEveryByte300MsLate) {
    for (const std::uint32_t baud : {9600u, 19200u, 38400u, 115200u}) {
        SCOPED_TRACE(baud);
        sim::ElmOptions o;
        o.baud = baud;
        o.latencyUs = 300000;
        SimCar elm(withMask(sim::j1850AllPids(), 128), o);
        ASSERT_EQ(elm.connect(), 128);
        EXPECT_EQ(elm.box.speed(), baud);
        EXPECT_EQ(elm.link.firmwareVersion, 150);
        for (int i = 0; i < 3; ++i) {
            for (const std::uint8_t pid : {0x0C, 0x0D, 0x05}) {
                EXPECT_TRUE(elm.link.obdRequest(1, pid)) << int(pid);
                EXPECT_FALSE(elm.link.timedOut());
            }
        }
    }
}

}  // namespace
