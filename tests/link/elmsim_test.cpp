// The simulated ELM327 adapter: its text commands and answers for each protocol family, its
// timing on the virtual clock, the rate it listens at, and its faults.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "link/Unit3.h"
#include "sim/simulator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An adapter on an open port at its rate; say() sends a command line and reads what comes
// back up to the prompt, with the moment each character arrived.
struct Adapter {
    explicit Adapter(sim::Vehicle v, sim::ElmOptions o = {}) : port(std::move(v), o) {
        port.openPort(0);
        port.setSpeed(o.baud);
    }

    std::string say(const std::string& line) {
        port.purgePort();
        for (const char c : line) port.writeByte(static_cast<std::uint8_t>(c));
        port.writeByte('\r');
        sentUs = port.nowUs();
        return read();
    }

    // Up to and including the prompt, or whatever came before 10 s of silence.
    std::string read() {
        std::string text;
        times.clear();
        while (text.size() < 20000) {
            const std::uint8_t b = port.readByte(10000);
            if (port.timedOut()) break;
            text += static_cast<char>(b);
            times.push_back(port.nowUs());
            if (b == '>') break;
        }
        return text;
    }

    // Echo off, then the lines given, their answers dropped.
    Adapter& setUp(std::initializer_list<const char*> lines) {
        say("ATE0");
        for (const char* line : lines) say(line);
        return *this;
    }

    sim::SimulatedBox port;
    std::int64_t sentUs = 0;
    std::vector<std::int64_t> times;
};

sim::Vehicle withMask(sim::Vehicle v, std::uint16_t mask) {
    v.protocolMask = mask;
    return v;
}

// The hex bytes of one headers-on line, the 11-bit CAN identifier as two bytes.
Bytes bytesOfLine(const std::string& line) {
    std::istringstream in(line);
    Bytes bytes;
    std::string token;
    while (in >> token) {
        const unsigned value = static_cast<unsigned>(std::stoul(token, nullptr, 16));
        if (token.size() == 3) bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    }
    return bytes;
}

TEST(ElmAdapter, EchoOnAfterEveryResetAndTheCommandsItKnows) {
    Adapter elm(sim::petrolIso9141());
    EXPECT_EQ(elm.say("ATI"), "ATI\rELM327 v1.5\r\r>");
    EXPECT_EQ(elm.say("ATE0"), "ATE0\rOK\r\r>");  // the echo of the command that ends it
    struct Row {
        const char* line;
        const char* answer;
    };
    const Row rows[] = {
        {"ATI", "ELM327 v1.5\r\r>"},
        {"at @1", "OBDII to RS232 Interpreter\r\r>"},
        {"ATRV", "12.6V\r\r>"},
        {"AT DP", "AUTO\r\r>"},
        {"ATDPN", "0\r\r>"},
        {"ATH1", "OK\r\r>"},
        {"ATS0", "OK\r\r>"},
        {"ATAT2", "OK\r\r>"},
        {"ATST19", "OK\r\r>"},
        {"ATSP0", "OK\r\r>"},
        {"ATTPA6", "OK\r\r>"},
        {"ATDPN", "A6\r\r>"},
        {"ATSP3", "OK\r\r>"},
        {"ATDP", "ISO 9141-2\r\r>"},
        {"ATM0", "OK\r\r>"},  // harmless settings programs send
        {"ATCAF1", "OK\r\r>"},
        {"AT SH 7DF", "OK\r\r>"},
        {"ATSH7D", "?\r\r>"},   // a header is three hex digits or more
        {"ATBRD23", "?\r\r>"},  // a rate change the adapter does not offer
        {"ATX", "?\r\r>"},
        {"HELLO", "?\r\r>"},
        {"ATL1", "OK\r\n\r\n>"},
        {"ATI", "ELM327 v1.5\r\n\r\n>"},
        {"ATL0", "OK\r\r>"},
        {"ATD", "OK\r\r>"},  // defaults: echo on again
        {"ATI", "ATI\rELM327 v1.5\r\r>"},
        {"ATE0", "ATE0\rOK\r\r>"},
        {"ATWS", "\r\rELM327 v1.5\r\r>"},
        {"ATI", "ATI\rELM327 v1.5\r\r>"},
        {"ATZ", "ATZ\r\r\rELM327 v1.5\r\r>"},
        {"", "\r\r\rELM327 v1.5\r\r>"},  // an empty line repeats the last command
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(elm.say(row.line), row.answer);
    }
}

TEST(ElmAdapter, RequestsOnEachProtocolFamily) {
    struct Row {
        std::uint16_t mask;
        const char* headersOn;  // 01 0D, speed 0x32
    };
    const Row rows[] = {
        {1, "48 6B 10 41 0D 32 43 "},
        {4, "83 F1 10 41 0D 32 04 "},
        {8, "83 F1 10 41 0D 32 04 "},
        {16, "41 6B 10 41 0D 32 F6 "},
        {32, "48 6B 10 41 0D 32 BA "},
        {64, "7E8 03 41 0D 32 00 00 00 00 "},
        {128, "7E8 03 41 0D 32 00 00 00 00 "},
        {256, "18 DA F1 10 03 41 0D 32 00 00 00 00 "},
        {512, "18 DA F1 10 03 41 0D 32 00 00 00 00 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        const sim::Vehicle car = withMask(sim::j1850AllPids(), row.mask);
        Adapter elm(car);
        elm.setUp({"ATSP0"});
        EXPECT_EQ(elm.say("010D"), std::string("SEARCHING...\r41 0D 32 \r\r>"));
        EXPECT_EQ(elm.say("01 0D"), "41 0D 32 \r\r>");
        elm.say("ATH1");
        const std::string line = row.headersOn;
        EXPECT_EQ(elm.say("010D"), line + "\r\r>");
        elm.say("ATS0");
        std::string packed;
        for (const char c : line)
            if (c != ' ') packed += c;
        EXPECT_EQ(elm.say("010D"), packed + "\r\r>");
        elm.say("ATH0");
        EXPECT_EQ(elm.say("010D"), "410D32\r\r>");

        // Headers on, a line is the box's frame of the same answer, byte for byte.
        sim::SimulatedBox box(car);
        box.openPort(0);
        BoxLink link(box);
        link.readBoxIdentity();
        ASSERT_TRUE(link.obdRequest(1, 0x0D));
        EXPECT_EQ(bytesOfLine(line),
                  Bytes(link.rxBuffer.begin(), link.rxBuffer.begin() + link.lastReply));
    }
}

TEST(ElmAdapter, ProtocolSearchTakesTheCarsInitialisationTime) {
    struct Row {
        std::uint16_t mask;
        const char* number;
        double atLeastMs;
        double atMostMs;
    };
    const Row rows[] = {
        {128, "A6", 20, 300},                          // CAN answers at once
        {512, "A7", 50, 400},  {16, "A1", 300, 1500},  // J1850 after the CAN tries
        {1, "A3", 2000, 5000},  // the 5-baud K-line initialisation takes seconds
        {8, "A5", 2500, 6000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        Adapter elm(withMask(sim::j1850AllPids(), row.mask));
        elm.setUp({"ATSP0"});
        EXPECT_EQ(elm.say("0100").rfind("SEARCHING...\r41 00 ", 0), 0u);
        const double searchMs = (elm.times.back() - elm.sentUs) / 1000.0;
        EXPECT_GE(searchMs, row.atLeastMs);
        EXPECT_LE(searchMs, row.atMostMs);
        EXPECT_EQ(elm.say("ATDPN"), std::string(row.number) + "\r\r>");
        EXPECT_EQ(elm.say("010D"), "41 0D 32 \r\r>");  // found: no second search
        EXPECT_EQ(elm.say("ATZ").find("SEARCHING"), std::string::npos);
        elm.setUp({});
        EXPECT_EQ(elm.say("010D"), "SEARCHING...\r41 0D 32 \r\r>");  // a reset forgets it
    }
}

TEST(ElmAdapter, NoCarNoDataAndAProtocolSetByHand) {
    Adapter none(sim::noCar());
    none.setUp({});
    EXPECT_EQ(none.say("0100"), "SEARCHING...\rUNABLE TO CONNECT\r\r>");
    EXPECT_GE(none.times.back() - none.sentUs, 3000000);  // every protocol tried
    EXPECT_EQ(none.say("ATDPN"), "0\r\r>");

    Adapter petrol(sim::petrolIso9141());
    petrol.setUp({});
    petrol.say("0100");
    EXPECT_EQ(petrol.say("0133"), "NO DATA\r\r>");  // a PID the car lacks
    EXPECT_EQ(petrol.say("020C"), "NO DATA\r\r>");  // mode 2 without its frame number
    EXPECT_EQ(petrol.say("01"), "NO DATA\r\r>");
    EXPECT_EQ(petrol.say("0G"), "?\r\r>");
    EXPECT_EQ(petrol.say("01020304050607080"), "?\r\r>");  // more than seven bytes

    struct Row {
        sim::Vehicle car;
        const char* protocol;
        const char* answer;
    };
    const Row rows[] = {
        {sim::petrolIso9141(), "ATSP3", "BUS INIT: ...OK\r41 0D 00 \r\r>"},
        {sim::petrolIso9141(), "ATSP6", "CAN ERROR\r\r>"},
        {sim::petrolIso9141(), "ATSP2", "NO DATA\r\r>"},
        {sim::dieselCan29(), "ATSP4", "BUS INIT: ...ERROR\r\r>"},
        {sim::dieselCan29(), "ATSP6", "NO DATA\r\r>"},  // 500 kbit/s, but 29-bit identifiers
        {sim::dieselCan29(), "ATSP8", "CAN ERROR\r\r>"},
        {sim::dieselCan29(), "ATSP7", "41 0D 00 \r\r>"},
        {sim::noCar(), "ATSP6", "CAN ERROR\r\r>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.protocol);
        Adapter elm(row.car);
        elm.setUp({row.protocol});
        EXPECT_EQ(elm.say("010D"), row.answer);
    }
}

TEST(ElmAdapter, TroubleCodesInLinesOfThreeOrCanFramesWithFiller) {
    struct Row {
        std::uint16_t mask;
        std::uint8_t filler;
        std::vector<std::uint16_t> codes;
        bool headers;
        const char* answer;
    };
    const std::vector<std::uint16_t> four{0x0300, 0x4123, 0x8001, 0xC000};
    const Row rows[] = {
        {8, 0, four, false, "43 03 00 41 23 80 01 \r43 C0 00 00 00 00 00 \r\r>"},
        {1, 0, four, true,
         "48 6B 10 43 03 00 41 23 80 01 EE \r48 6B 10 43 C0 00 00 00 00 00 C6 \r\r>"},
        {32, 0, {}, false, "43 00 00 00 00 00 00 \r\r>"},
        {128, 0xAA, four, true, "7E8 10 0A 43 04 03 00 41 23 \r7E8 21 80 01 C0 00 AA AA AA \r\r>"},
        {128, 0xAA, four, false, "00A\r0: 43 04 03 00 41 23 \r1: 80 01 C0 00 AA AA AA \r\r>"},
        {512,
         0x55,
         {0x0087, 0x0234, 0x0401},
         true,
         "18 DA F1 10 10 08 43 03 00 87 02 34 \r18 DA F1 10 21 04 01 55 55 55 55 55 \r\r>"},
        {64, 0xCC, {0x0100, 0x0200}, true, "7E8 06 43 02 01 00 02 00 CC \r\r>"},
        {64, 0xCC, {0x0100, 0x0200}, false, "43 02 01 00 02 00 \r\r>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        sim::Vehicle car = withMask(sim::petrolIso9141(), row.mask);
        car.canFiller = row.filler;
        car.storedCodes = row.codes;
        Adapter elm(car);
        elm.setUp({row.headers ? "ATH1" : "ATH0", "0100"});
        EXPECT_EQ(elm.say("03"), row.answer);
    }
}

// A mode 1 request of several PIDs: on CAN the engine answers them in one message (the
// gearbox the one of them it has), unless it is told to answer only the first or nothing; on
// the older buses nothing answers it.
TEST(ElmAdapter, SeveralPidsInOneRequest) {
    using enum sim::Vehicle::SeveralPids;
    struct Row {
        std::uint16_t mask;
        sim::Vehicle::SeveralPids takes;
        bool gearbox;
        const char* request;
        const char* answer;
    };
    const Row rows[] = {
        {128, answered, false, "010C0D05",
         "7E8 10 08 41 0C 1A F8 0D 32 \r7E8 21 05 7B AA AA AA AA AA \r\r>"},
        {128, answered, false, "010D0C", "7E8 06 41 0D 32 0C 1A F8 AA \r\r>"},
        {128, answered, false, "010D1F0C", "7E8 06 41 0D 32 0C 1A F8 AA \r\r>"},
        {128, answered, true, "010D0C",
         "7E8 06 41 0D 32 0C 1A F8 AA \r7E9 03 41 0D 32 AA AA AA AA \r\r>"},
        {512, answered, false, "01 0C 0D", "18 DA F1 10 06 41 0C 1A F8 0D 32 AA \r\r>"},
        {128, firstOnly, false, "010C0D05", "7E8 04 41 0C 1A F8 AA AA AA \r\r>"},
        {128, ignored, false, "010C0D05", "NO DATA\r\r>"},
        {128, answered, false, "011F1E", "NO DATA\r\r>"},
        {1, answered, false, "010C0D", "NO DATA\r\r>"},
        {32, answered, false, "010C0D", "NO DATA\r\r>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        sim::Vehicle car = withMask(sim::petrolIso9141(), row.mask);
        car.severalPids = row.takes;
        car.canFiller = 0xAA;
        car.mode1Values[0x0C] = sim::fixedValue({0x1A, 0xF8});
        car.mode1Values[0x0D] = sim::fixedValue({0x32});
        car.mode1Values[0x05] = sim::fixedValue({0x7B});
        sim::ElmOptions o;
        o.secondEcu = row.gearbox;
        Adapter elm(car, o);
        elm.setUp({"ATH1", "0100"});
        EXPECT_EQ(elm.say(row.request), row.answer);
    }
}

TEST(ElmAdapter, FreezeFrameAndClearing) {
    Adapter elm(sim::petrolIso9141());
    elm.setUp({"0100"});
    EXPECT_EQ(elm.say("02 0C 00"), "42 0C 00 1A F8 \r\r>");
    EXPECT_EQ(elm.say("0101"), "41 01 81 07 65 00 \r\r>");
    EXPECT_EQ(elm.say("04"), "44 \r\r>");
    EXPECT_EQ(elm.say("0101"), "41 01 00 07 65 00 \r\r>");
    EXPECT_EQ(elm.say("020C00"), "NO DATA\r\r>");
    EXPECT_EQ(elm.port.requestCount(4, noPid), 1u);
    EXPECT_EQ(elm.port.requestCount(1, 0x01), 2u);
}

TEST(ElmAdapter, SecondControlUnitAndTheAnswerCount) {
    struct Row {
        std::uint16_t mask;
        bool first;
        const char* request;
        const char* answer;
    };
    const Row rows[] = {
        {128, false, "0100", "7E8 06 41 00 DE 3F 98 10 00 \r7E9 06 41 00 80 08 00 00 00 \r\r>"},
        {128, false, "01001", "7E8 06 41 00 DE 3F 98 10 00 \r\r>"},
        {128, true, "01001", "7E9 06 41 00 80 08 00 00 00 \r\r>"},
        {128, false, "010C", "7E8 04 41 0C 0C 30 00 00 00 \r\r>"},  // the gearbox lacks it
        {512, false, "03",
         "18 DA F1 10 04 43 01 01 00 00 00 00 \r18 DA F1 18 02 43 00 00 00 00 00 00 \r\r>"},
        {1, false, "010D", "48 6B 10 41 0D 00 11 \r48 6B 18 41 0D 00 19 \r\r>"},
        {1, false, "010D2", "48 6B 10 41 0D 00 11 \r48 6B 18 41 0D 00 19 \r\r>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        sim::ElmOptions options;
        options.secondEcu = true;
        options.secondEcuFirst = row.first;
        Adapter elm(withMask(sim::petrolIso9141(), row.mask), options);
        elm.setUp({"ATH1", "0100"});
        EXPECT_EQ(elm.say(row.request), row.answer);
    }
}

// Told how many answers come, the adapter gives the prompt right after the last; otherwise
// it waits for more. A chip before v1.3 takes the count digit for a typing error.
TEST(ElmAdapter, AnswerCountEndsTheWaitForMoreAnswers) {
    Adapter elm(sim::dieselCan29());
    elm.setUp({"0100"});
    // From the end of the answer's line to the empty line ahead of the prompt.
    auto promptWaitUs = [&] {
        const std::size_t n = elm.times.size();
        return elm.times[n - 2] - elm.times[n - 3];
    };
    EXPECT_EQ(elm.say("010D1"), "41 0D 00 \r\r>");
    EXPECT_LE(promptWaitUs(), 2 * elm.port.elm().bytePeriodUs());
    const std::int64_t countedUs = elm.times.back() - elm.sentUs;
    EXPECT_EQ(elm.say("010D"), "41 0D 00 \r\r>");
    EXPECT_GE(promptWaitUs(), 20000);
    EXPECT_GE(elm.times.back() - elm.sentUs, 2 * countedUs);
    elm.say("ATAT0");  // no adaptive timing: the whole ATST time
    elm.say("010D");
    EXPECT_GE(promptWaitUs(), 190000);
    elm.say("ATST0A");
    elm.say("010D");
    EXPECT_LE(promptWaitUs(), 41000);

    sim::ElmOptions old;
    old.version = "1.2";
    Adapter older(sim::dieselCan29(), old);
    older.setUp({"0100"});
    EXPECT_EQ(older.say("ATI"), "ELM327 v1.2\r\r>");
    EXPECT_EQ(older.say("010D1"), "?\r\r>");
    EXPECT_EQ(older.say("010D"), "41 0D 00 \r\r>");
}

TEST(ElmAdapter, BytesAtTheLineRate) {
    sim::ElmOptions fast;
    fast.baud = 115200;
    Adapter elm(sim::dieselCan29(), fast);
    elm.say("ATI");
    EXPECT_EQ(elm.times[1] - elm.times[0], 86);  // 10 bits at 115200 baud

    fast.realTiming = false;
    Adapter instant(sim::noCar(), fast);
    instant.setUp({});
    EXPECT_EQ(instant.say("0100"), "SEARCHING...\rUNABLE TO CONNECT\r\r>");
    EXPECT_EQ(instant.port.nowUs(), 0);
}

// At any other rate the adapter hears nothing the PC sends, so the PC's search must find
// its rate; an open sets 9600 as the real port does.
TEST(ElmAdapter, SilentAtAnyOtherSpeed) {
    for (const std::uint32_t baud : {38400u, 115200u, 9600u}) {
        SCOPED_TRACE(baud);
        sim::ElmOptions options;
        options.baud = baud;
        sim::SimulatedBox port(sim::petrolIso9141(), options);
        port.openPort(0);
        for (const std::uint32_t tried : {9600u, 38400u, 57600u, 115200u}) {
            port.setSpeed(tried);
            port.purgePort();
            for (const char c : std::string("ATI\r")) port.writeByte(static_cast<std::uint8_t>(c));
            std::string text;
            for (std::uint8_t b = port.readByte(200); !port.timedOut(); b = port.readByte(200))
                text += static_cast<char>(b);
            EXPECT_EQ(text, tried == baud ? "ATI\rELM327 v1.5\r\r>" : "") << tried;
        }
    }
    // The box keeps its 9600.
    sim::SimulatedBox box(sim::petrolIso9141());
    box.openPort(0);
    BoxLink link(box);
    link.pingBox();
    EXPECT_FALSE(link.timedOut());
}

// A byte from the PC while a request is being answered stops it, as on a real adapter: a
// PC that gives up waiting too early loses the answer.
TEST(ElmAdapter, AByteFromThePcStopsARequest) {
    Adapter elm(sim::petrolIso9141());
    elm.setUp({});
    elm.port.purgePort();
    for (const char c : std::string("0100\r")) elm.port.writeByte(static_cast<std::uint8_t>(c));
    elm.port.advanceMs(1000);  // the K-line initialisation takes longer
    elm.port.writeByte('A');
    EXPECT_EQ(elm.read(), "SEARCHING...\rSTOPPED\r\r>");
    EXPECT_EQ(elm.port.elm().connectedProtocol(), 3);  // the bus came up meanwhile
    EXPECT_EQ(elm.say("ATI"), "ELM327 v1.5\r\r>");
    EXPECT_EQ(elm.say("010D"), "41 0D 00 \r\r>");
    EXPECT_EQ(elm.say("ATI"), "ELM327 v1.5\r\r>");  // after the prompt, nothing stops
}

TEST(ElmAdapter, Faults) {
    auto fault = [](sim::ElmFaultKind kind, std::size_t at, std::uint32_t delayUs = 0) {
        sim::ElmFault f;
        f.kind = kind;
        f.byteIndex = at;
        f.delayUs = delayUs;
        return f;
    };
    Adapter elm(sim::petrolIso9141());
    elm.setUp({"0100"});

    elm.port.armFault(fault(sim::ElmFaultKind::silence, 3));
    EXPECT_EQ(elm.say("010D"), "41 ");
    EXPECT_EQ(elm.say("010D"), "41 0D 00 \r\r>");  // the next one is whole again

    const std::string plain = elm.say("ATI");
    const std::int64_t promptUs = elm.times.back() - elm.sentUs;
    elm.port.armFault(fault(sim::ElmFaultKind::late, 0, 1500000));
    EXPECT_EQ(elm.say("ATI"), plain);
    EXPECT_EQ(elm.times.back() - elm.sentUs, promptUs + 1500000);

    // A brown-out in the middle of an answer: the banner, and the settings of a reset.
    elm.port.armFault(fault(sim::ElmFaultKind::reset, 6));
    EXPECT_EQ(elm.say("010D"), "41 0D \r\rELM327 v1.5\r\r>");
    EXPECT_TRUE(elm.port.elm().echo());
    EXPECT_EQ(elm.port.elm().connectedProtocol(), 0);
    EXPECT_EQ(elm.say("ATI"), "ATI\rELM327 v1.5\r\r>");
    elm.setUp({"0100"});

    sim::ElmFault noise = fault(sim::ElmFaultKind::garbage, 3);
    noise.text = "\x7F#?";
    elm.port.armFault(noise);
    EXPECT_EQ(elm.say("010D"), "41 \x7F#?0D 00 \r\r>");

    elm.port.armFault(fault(sim::ElmFaultKind::endlessLine, 0));
    const std::string endless = elm.say("010D");
    EXPECT_GE(endless.size(), 4000u);
    EXPECT_EQ(endless.find_first_of("\r>"), std::string::npos);

    elm.port.armFault(fault(sim::ElmFaultKind::hangUp, 2));
    EXPECT_EQ(elm.say("010D"), "41");
    EXPECT_FALSE(elm.port.portHealthy());

    // Every answer from now on: command 0.
    Adapter quiet(sim::petrolIso9141());
    sim::ElmFault always = fault(sim::ElmFaultKind::silence, 0);
    always.command = 0;
    quiet.port.armFault(always);
    EXPECT_EQ(quiet.say("ATI"), "ATI\r");  // the echo, then nothing
    EXPECT_EQ(quiet.say("ATI"), "ATI\r");
}

// Clones as they are met: a restart during the request after the first N, and headers that
// stay off.
TEST(ElmAdapter, ResetAfterRequestsAndHeadersKeptOff) {
    sim::ElmOptions o;
    o.resetAfterRequests = 2;
    Adapter resetting(sim::petrolIso9141(), o);
    resetting.setUp({"ATH1", "0100"});  // the first request
    EXPECT_EQ(resetting.say("010D"), "48 6B 10 41 0D 00 11 \r\r>");
    EXPECT_EQ(resetting.say("010D"), "\r\rELM327 v1.5\r\r>");
    EXPECT_TRUE(resetting.port.elm().echo());
    EXPECT_FALSE(resetting.port.elm().headers());
    resetting.setUp({"ATH1", "ATSP3"});
    EXPECT_EQ(resetting.say("010D"), "BUS INIT: ...OK\r48 6B 10 41 0D 00 11 \r\r>");

    o = {};
    o.headersStayOff = true;
    Adapter clone(withMask(sim::petrolIso9141(), 128), o);
    EXPECT_EQ(clone.setUp({}).say("ATH1"), "OK\r\r>");
    clone.say("0100");
    EXPECT_EQ(clone.say("010D"), "41 0D 00 \r\r>");
    EXPECT_EQ(clone.say("03"), "43 01 01 00 \r\r>");
}

// A Bluetooth link's delay: every byte the same time later, the echo too, the text the same.
TEST(ElmAdapter, LatencyDelaysEveryByte) {
    Adapter plain(sim::petrolIso9141());
    const std::string text = plain.say("ATI");
    const std::int64_t firstUs = plain.times.front() - plain.sentUs;
    const std::int64_t promptUs = plain.times.back() - plain.sentUs;
    sim::ElmOptions o;
    o.latencyUs = 300000;
    Adapter late(sim::petrolIso9141(), o);
    EXPECT_EQ(late.say("ATI"), text);
    EXPECT_EQ(late.times.front() - late.sentUs, firstUs + 300000);
    EXPECT_EQ(late.times.back() - late.sentUs, promptUs + 300000);
}

// What the adapter sends while the PC listens at another rate arrives as garbage.
TEST(ElmAdapter, AnAnswerReadAtAnotherRateIsGarbage) {
    sim::ElmOptions o;
    o.latencyUs = 300000;
    Adapter elm(sim::petrolIso9141(), o);
    for (const char c : std::string("ATI\r")) elm.port.writeByte(static_cast<std::uint8_t>(c));
    elm.port.setSpeed(9600);
    const std::string text = elm.read();
    EXPECT_EQ(text.size(), std::string("ATI\rELM327 v1.5\r\r>").size());
    EXPECT_EQ(text.find_first_of("\r>AELMv"), std::string::npos);
}

}  // namespace
