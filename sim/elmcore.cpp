#include "sim/elmcore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "link/Unit3.h"
#include "sim/ecu.h"

namespace sim {

namespace {

constexpr std::size_t longestLine = 64;     // the adapter's input buffer, in characters
constexpr std::uint32_t reactionUs = 1000;  // from the end of a command line to the answer
constexpr std::uint32_t resetUs = 800000;   // ATZ: the chip restarts and flashes its LEDs
constexpr std::uint32_t warmStartUs = 20000;
constexpr std::uint32_t brownOutUs = 500000;
constexpr std::size_t endlessLength = 4096;

// How each protocol behaves on the bus: the time of one byte (K-line and J1850) or one
// frame (CAN), the gap between two frames of one answer, and how long the adapter takes to
// bring the protocol up when the car speaks it and to give up when it does not.
struct BusTiming {
    std::uint32_t byteUs;
    std::uint32_t frameUs;
    std::uint32_t interFrameUs;
    std::uint32_t upUs;
    std::uint32_t failUs;
};

const BusTiming& busTiming(int protocol) {
    static const BusTiming table[10] = {
        {0, 0, 0, 0, 0},                    // none
        {200, 0, 5000, 100000, 150000},     // 1 J1850 PWM, 41.6 kbit/s
        {800, 0, 5000, 100000, 150000},     // 2 J1850 VPW, 10.4 kbit/s
        {960, 0, 25000, 2400000, 2600000},  // 3 ISO 9141-2: 5-baud address, keywords
        {960, 0, 25000, 2400000, 2600000},  // 4 KWP2000, the same slow initialisation
        {960, 0, 25000, 300000, 400000},    // 5 KWP2000 fast initialisation
        {0, 250, 1000, 50000, 100000},      // 6 CAN 11-bit 500 kbit/s
        {0, 250, 1000, 50000, 100000},      // 7 CAN 29-bit 500 kbit/s
        {0, 500, 1000, 50000, 100000},      // 8 CAN 11-bit 250 kbit/s
        {0, 500, 1000, 50000, 100000},      // 9 CAN 29-bit 250 kbit/s
    };
    return table[(protocol >= 0 && protocol <= 9) ? protocol : 0];
}

// The automatic search: CAN first, as it answers at once, then J1850, then the K-line
// initialisations that take seconds. One slow initialisation serves protocols 3 and 4 (the
// car's key bytes say which), so 4 takes no time of its own after 3 failed.
constexpr int searchOrder[] = {6, 7, 8, 9, 1, 2, 3, 4, 5};

const char* const protocolNames[10] = {
    "AUTO",
    "SAE J1850 PWM",
    "SAE J1850 VPW",
    "ISO 9141-2",
    "ISO 14230-4 (KWP 5BAUD)",
    "ISO 14230-4 (KWP FAST)",
    "ISO 15765-4 (CAN 11/500)",
    "ISO 15765-4 (CAN 29/500)",
    "ISO 15765-4 (CAN 11/250)",
    "ISO 15765-4 (CAN 29/250)",
};

bool isCan(int protocol) {
    return protocol >= 6;
}
bool isKLine(int protocol) {
    return protocol >= 3 && protocol <= 5;
}
bool is29Bit(int protocol) {
    return protocol == 7 || protocol == 9;
}

// A version text such as "1.5" or "2.1" as hundredths: 150, 210.
int versionHundredths(const std::string& version) {
    const double v = std::strtod(version.c_str(), nullptr);
    return static_cast<int>(v * 100 + 0.5);
}

bool allHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

int hexValue(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 16));
}

std::string hexByte(std::uint8_t b) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

// Harmless settings that common OBD programs send and the simulated car does not need:
// memory, long messages, CAN formatting and flow control, timing variants, the request
// header and receive filter, protocol close. Exact commands, then commands with a hex
// argument of one of the given lengths.
const char* const acceptedCommands[] = {
    "M0", "M1", "AL", "NL", "CAF0", "CAF1", "CFC0", "CFC1", "V0", "V1", "KW0", "KW1", "R0",
    "R1", "D0", "D1", "PC", "SS",   "FE",   "AR",   "BI",   "JE", "JS", "CRA", "CEA"};
struct ArgCommand {
    const char* name;
    std::vector<std::size_t> digits;
};
const ArgCommand acceptedWithArgument[] = {
    {"SH", {3, 6, 8}}, {"CRA", {3, 8}}, {"CEA", {2}},           {"IB", {2}},
    {"SW", {2}},       {"IIA", {2}},    {"WM", {6, 8, 10, 12}},
};

}  // namespace

int elmProtocolOf(std::uint16_t mask) {
    if (mask == 0) return 0;
    if (mask < 4) return 3;
    if (mask < 8) return 4;
    if (mask < 16) return 5;
    if (mask < 32) return 1;
    if (mask < 64) return 2;
    if (mask < 128) return 8;
    if (mask < 256) return 6;
    if (mask < 512) return 9;
    return 7;
}

// Text on its way to the PC. Times are counted from the PC byte being answered; a character
// can leave once it is ready and the one before it has gone.
class ElmCore::Printer {
public:
    explicit Printer(std::uint32_t periodUs) : periodUs_(periodUs) {}

    void text(const std::string& s, std::int64_t readyUs) {
        for (const char c : s) {
            const std::int64_t at = std::max(readyUs, lastUs_) + periodUs_;
            bytes_.push_back(
                {static_cast<std::uint8_t>(c), static_cast<std::uint32_t>(at - lastUs_)});
            lastUs_ = at;
        }
    }
    // What comes from here on answers the command line; what came before is its echo.
    void startResponse() { responseStart_ = bytes_.size(); }
    std::size_t responseStart() const { return responseStart_; }
    std::vector<TimedByte>& bytes() { return bytes_; }

private:
    std::uint32_t periodUs_;
    std::int64_t lastUs_ = 0;
    std::vector<TimedByte> bytes_;
    std::size_t responseStart_ = 0;
};

ElmCore::ElmCore(Vehicle vehicle, ElmOptions options)
    : vehicle_(std::move(vehicle)), options_(std::move(options)) {
    resetSettings();
}

std::uint32_t ElmCore::bytePeriodUs() const {
    if (!options_.realTiming || options_.baud == 0) return 0;
    return 10'000'000 / options_.baud;  // start bit, 8 data bits, stop bit
}

void ElmCore::resetSettings() {
    settings_ = Settings{};
    settings_.linefeeds = options_.linefeeds;
    connected_ = 0;
    line_.clear();
    lineTooLong_ = false;
}

std::string ElmCore::banner() const {
    return lineEnd() + lineEnd() + "ELM327 v" + options_.version + lineEnd() + lineEnd() + ">";
}

Answer ElmCore::receive(std::uint8_t b, std::int64_t nowUs) {
    Answer a = answer(b, nowUs);
    if (!a.bytes.empty()) a.bytes.front().gapUs += options_.latencyUs;
    return a;
}

Answer ElmCore::answer(std::uint8_t b, std::int64_t nowUs) {
    clockUs_ = nowUs;
    Printer out(bytePeriodUs());
    if (nowUs < busyUntilUs_) {
        // Any byte from the PC stops a request being answered; that byte is lost.
        busyUntilUs_ = -1;
        out.text("STOPPED" + lineEnd() + lineEnd() + ">", scaled(reactionUs));
        Answer stopped;
        stopped.bytes = std::move(out.bytes());
        stopped.dropPending = true;
        return stopped;
    }
    if (b == '\r') {
        if (settings_.echo) out.text(lineEnd(), 0);
        out.startResponse();
        std::string line = lineTooLong_ ? std::string("?") : line_;
        line_.clear();
        lineTooLong_ = false;
        ++commandsSeen_;
        if (line.empty()) line = lastLine_;
        lastLine_ = line;
        requestRunning_ = false;
        command(line, out);
        Answer answer = applyFaults(std::move(out.bytes()), out.responseStart());
        if (requestRunning_) {
            busyUntilUs_ = nowUs;
            for (const TimedByte& t : answer.bytes) busyUntilUs_ += t.gapUs;
        }
        return answer;
    }
    // Line feeds and other control bytes are dropped unseen.
    if (b < 0x20 || b > 0x7E) return {};
    if (settings_.echo) out.text(std::string(1, static_cast<char>(b)), 0);
    if (b != ' ') {
        if (line_.size() < longestLine)
            line_ += static_cast<char>(std::toupper(b));
        else
            lineTooLong_ = true;
    }
    Answer echo;
    echo.bytes = std::move(out.bytes());
    return echo;
}

void ElmCore::command(const std::string& line, Printer& out) {
    const std::int64_t r = scaled(reactionUs);
    if (line.empty()) {
        out.text(lineEnd() + ">", r);
        return;
    }
    if (line.rfind("AT", 0) == 0) {
        if (atCommand(line.substr(2), out)) return;
    } else if (allHex(line)) {
        obdRequest(line, out);
        return;
    }
    out.text("?" + lineEnd() + lineEnd() + ">", r);
}

bool ElmCore::atCommand(const std::string& c, Printer& out) {
    const std::int64_t r = scaled(reactionUs);
    auto reply = [&](const std::string& text) {
        out.text(text + lineEnd() + lineEnd() + ">", r);
        return true;
    };
    auto setFlag = [&](char name, bool& setting) {
        if (c.size() != 2 || c[0] != name || (c[1] != '0' && c[1] != '1')) return false;
        setting = c[1] == '1';
        return reply("OK");
    };
    if (c == "Z" || c == "WS") {
        resetSettings();
        out.text(banner(), scaled(c == "Z" ? resetUs : warmStartUs));
        return true;
    }
    if (c == "D") {
        resetSettings();
        return reply("OK");
    }
    if (c == "I") return reply("ELM327 v" + options_.version);
    if (c == "@1") return reply("OBDII to RS232 Interpreter");
    if (c == "RV") return reply("12.6V");
    if (c == "DP") {
        const int shown = connected_ != 0 ? connected_ : protocolSet_;
        if (!automatic_) return reply(protocolNames[shown]);
        return reply(shown == 0 ? std::string("AUTO")
                                : std::string("AUTO, ") + protocolNames[shown]);
    }
    if (c == "DPN") {
        const int shown = connected_ != 0 ? connected_ : protocolSet_;
        return reply((automatic_ && shown != 0 ? "A" : "") + std::to_string(shown));
    }
    if (c == "H1" && options_.headersStayOff) return reply("OK");
    if (setFlag('E', settings_.echo) || setFlag('L', settings_.linefeeds) ||
        setFlag('S', settings_.spaces) || setFlag('H', settings_.headers))
        return true;
    if (c.size() == 3 && c.rfind("AT", 0) == 0 && c[2] >= '0' && c[2] <= '2') {
        settings_.adaptive = c[2] - '0';
        return reply("OK");
    }
    if (c.size() == 4 && c.rfind("ST", 0) == 0 && allHex(c.substr(2))) {
        const int value = hexValue(c.substr(2));
        settings_.st = static_cast<std::uint8_t>(value == 0 ? 0x32 : value);
        return reply("OK");
    }
    if (c.rfind("SP", 0) == 0 || c.rfind("TP", 0) == 0) {
        std::string arg = c.substr(2);
        const bool preferred = arg.size() == 2 && arg[0] == 'A';
        if (preferred) arg = arg.substr(1);
        if (arg.size() != 1 || arg[0] < '0' || arg[0] > '9') return false;
        protocolSet_ = arg[0] - '0';
        automatic_ = protocolSet_ == 0 || preferred;
        connected_ = 0;
        return reply("OK");
    }
    for (const char* accepted : acceptedCommands)
        if (c == accepted) return reply("OK");
    for (const ArgCommand& a : acceptedWithArgument) {
        const std::string name = a.name;
        if (c.rfind(name, 0) != 0) continue;
        const std::string arg = c.substr(name.size());
        if (allHex(arg) &&
            std::find(a.digits.begin(), a.digits.end(), arg.size()) != a.digits.end())
            return reply("OK");
    }
    return false;
}

void ElmCore::obdRequest(const std::string& hex, Printer& out) {
    const std::int64_t r = scaled(reactionUs);
    auto refuse = [&] { out.text("?" + lineEnd() + lineEnd() + ">", r); };
    std::string digits = hex;
    std::size_t count = 0;  // 0: as many answers as come
    if (digits.size() % 2 == 1) {
        // The number of answers to wait for, one digit after the request; a chip before
        // v1.3 takes an odd number of digits for a typing error.
        if (versionHundredths(options_.version) < 130 || digits.size() < 3) return refuse();
        count = static_cast<std::size_t>(hexValue(digits.substr(digits.size() - 1)));
        digits.pop_back();
        if (count == 0) return refuse();
    }
    std::vector<std::uint8_t> request;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        request.push_back(static_cast<std::uint8_t>(hexValue(digits.substr(i, 2))));
    if (request.size() > 7) return refuse();

    requestRunning_ = true;
    if (options_.resetAfterRequests != 0 && ++obdRequests_ == options_.resetAfterRequests + 1) {
        ElmFault brownOut;
        brownOut.kind = ElmFaultKind::reset;
        faults_.emplace_back(commandsSeen_, brownOut);
    }
    const std::int64_t readyUs = connect(out);
    if (readyUs < 0) return;
    const std::uint8_t pid = request.size() >= 2 ? request[1] : noPid;
    ++requests_[{request[0], pid}];
    // Each further PID of a mode 1 request counts as asked for too.
    if (request[0] == 0x01)
        for (std::size_t i = 2; i < request.size(); ++i) ++requests_[{request[0], request[i]}];

    const BusTiming& bus = busTiming(connected_);
    const std::int64_t sentUs =
        readyUs + r +
        scaled(isCan(connected_) ? bus.frameUs
                                 : static_cast<std::uint32_t>(bus.byteUs * (request.size() + 4)));
    std::vector<Frame> frames = framesFor(request, sentUs);
    if (count != 0 && frames.size() > count) frames.resize(count);
    const std::string end = lineEnd();
    if (frames.empty()) {
        out.text("NO DATA" + end + end + ">", sentUs + answerWaitUs());
        return;
    }
    for (const Frame& f : frames) out.text(f.line + end, f.atUs);
    // Told how many answers come, the adapter stops at the last; otherwise it waits for more.
    const bool allCame = count != 0 && frames.size() == count;
    out.text(end + ">", frames.back().atUs + (allCame ? 0 : answerWaitUs()));
}

// Brings the bus up for a request if it is not up yet. Returns when it is ready, or -1 after
// printing why it cannot be (and the prompt).
std::int64_t ElmCore::connect(Printer& out) {
    const std::int64_t r = scaled(reactionUs);
    const std::string end = lineEnd();
    if (connected_ != 0) return r;
    const int car = elmProtocolOf(vehicle_.protocolMask);
    std::int64_t t = r;
    if (automatic_) {
        out.text("SEARCHING..." + end, r);
        std::vector<int> order;
        if (protocolSet_ != 0) order.push_back(protocolSet_);
        for (const int p : searchOrder)
            if (p != protocolSet_) order.push_back(p);
        bool slowInitTried = false;
        const std::int64_t searchEnd = r + scaled(options_.searchUs);
        for (const int p : order) {
            const BusTiming& bus = busTiming(p);
            if (p == car) {
                t += scaled(slowInitTried && p == 4 ? 0 : bus.upUs);
                connected_ = p;
                return std::max(t, searchEnd);
            }
            const bool slowInit = p == 3 || p == 4;
            if (!(slowInit && slowInitTried)) t += scaled(bus.failUs);
            slowInitTried = slowInitTried || slowInit;
        }
        out.text("UNABLE TO CONNECT" + end + end + ">", std::max(t, searchEnd));
        return -1;
    }
    const int p = protocolSet_;
    const BusTiming& bus = busTiming(p);
    if (isKLine(p)) out.text("BUS INIT: ", r);
    if (p == car) {
        t += scaled(bus.upUs);
        if (isKLine(p)) out.text("...OK" + end, t);
        connected_ = p;
        return t;
    }
    t += scaled(bus.failUs);
    std::string why = "NO DATA";
    if (isKLine(p))
        why = "...ERROR";
    else if (isCan(p) && !(isCan(car) && busTiming(car).frameUs == bus.frameUs))
        why = "CAN ERROR";  // nothing on the bus acknowledges at this rate
    out.text(why + end + end + ">", t);
    return -1;
}

// The frames the car sends for a request, each with the line the adapter prints for it.
std::vector<ElmCore::Frame> ElmCore::framesFor(const std::vector<std::uint8_t>& request,
                                               std::int64_t sentUs) {
    const int p = connected_;
    const bool can = isCan(p);
    const BusTiming& bus = busTiming(p);
    const double ms = static_cast<double>(clockUs_ + sentUs) / 1000.0;
    std::vector<Frame> frames;

    // One control unit's messages: its address on the older buses (the header's source
    // byte) and on CAN (11-bit identifier; the 29-bit one ends in the address).
    auto add = [&](const std::vector<Message>& messages, std::uint8_t address, std::uint16_t canId,
                   std::int64_t firstUs) {
        std::int64_t at = firstUs;
        for (const Message& m : messages) {
            if (!can) {
                const Bus line = p == 1   ? Bus::j1850Pwm
                                 : p == 2 ? Bus::j1850Vpwm
                                 : p == 3 ? Bus::iso9141
                                          : Bus::kwp2000;
                const std::vector<std::uint8_t> frame = lineFrame(line, m, address);
                at += scaled(static_cast<std::uint32_t>(bus.byteUs * frame.size()));
                frames.push_back({at, settings_.headers ? busLine(frame) : busLine(m)});
                at += scaled(bus.interFrameUs);
                continue;
            }
            std::string id;
            if (is29Bit(p)) {
                id = busLine({0x18, 0xDA, 0xF1, address});
            } else {
                char text[12];
                std::snprintf(text, sizeof text, "%03X", canId);
                id = text;
                if (settings_.spaces) id += ' ';
            }
            at += scaled(bus.frameUs);
            if (m.size() <= 7) {
                frames.push_back({at, settings_.headers
                                          ? id + busLine(canSingleFrame(m, vehicle_.canFiller))
                                          : busLine(m)});
                continue;
            }
            // ISO 15765-2 segmented: a first frame with the length, then consecutive frames
            // numbered 1, 2, ... (modulo 16) after the adapter's flow control.
            const std::string sep = settings_.spaces ? " " : "";
            std::vector<std::uint8_t> first{static_cast<std::uint8_t>(0x10 | (m.size() >> 8)),
                                            static_cast<std::uint8_t>(m.size() & 0xFF)};
            first.insert(first.end(), m.begin(), m.begin() + 6);
            if (settings_.headers) {
                frames.push_back({at, id + busLine(first)});
            } else {
                char length[12];
                std::snprintf(length, sizeof length, "%03zX", m.size());
                frames.push_back({at, std::string(length) + lineEnd() + "0:" + sep +
                                          busLine({m.begin(), m.begin() + 6})});
            }
            std::uint8_t sequence = 1;
            for (std::size_t i = 6; i < m.size(); i += 7, ++sequence) {
                at += scaled(bus.interFrameUs + bus.frameUs);
                const std::size_t last = std::min(i + 7, m.size());
                std::vector<std::uint8_t> data{static_cast<std::uint8_t>(0x20 | (sequence & 0x0F))};
                data.insert(data.end(), m.begin() + static_cast<std::ptrdiff_t>(i),
                            m.begin() + static_cast<std::ptrdiff_t>(last));
                data.resize(8, vehicle_.canFiller);
                if (settings_.headers)
                    frames.push_back({at, id + busLine(data)});
                else
                    frames.push_back({at, std::string(1, "0123456789ABCDEF"[sequence & 0x0F]) +
                                              ":" + sep + busLine({data.begin() + 1, data.end()})});
            }
        }
    };

    const std::int64_t engineUs = sentUs + scaled(vehicle_.responseUs);
    add(engineMessages(vehicle_, request, can, ms), 0x10, 0x7E8, engineUs);
    if (options_.secondEcu) {
        const std::int64_t gearboxUs = options_.secondEcuFirst
                                           ? sentUs + scaled(vehicle_.responseUs / 2)
                                           : engineUs + scaled(3000);
        add(gearboxMessages(vehicle_, request, can, ms), 0x18, 0x7E9, gearboxUs);
    }
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Frame& a, const Frame& b) { return a.atUs < b.atUs; });
    return frames;
}

// Bytes as the adapter prints them: two hex digits each, followed by a space when spaces
// are on (the last one too).
std::string ElmCore::busLine(const std::vector<std::uint8_t>& bytes) const {
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += hexByte(b);
        if (settings_.spaces) text += ' ';
    }
    return text;
}

// How long the adapter waits for (more) answers: ATST, or with adaptive timing a little more
// than the car's usual answer time, ATST at most.
std::uint32_t ElmCore::answerWaitUs() const {
    const std::uint32_t st = settings_.st * 4000u;
    const std::uint32_t car = vehicle_.responseUs;
    std::uint32_t wait = st;
    if (settings_.adaptive == 1) wait = std::min(st, 4 * car + 20000);
    if (settings_.adaptive == 2) wait = std::min(st, 2 * car + 10000);
    return scaled(wait);
}

void ElmCore::armFault(const ElmFault& fault) {
    faults_.emplace_back(fault.command == 0 ? 0 : commandsSeen_ + fault.command, fault);
}

Answer ElmCore::applyFaults(std::vector<TimedByte> text, std::size_t responseStart) {
    Answer out;
    out.bytes.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(responseStart));
    const std::uint32_t period = bytePeriodUs();
    auto put = [&](const std::string& s, std::uint32_t firstGapUs) {
        for (std::size_t i = 0; i < s.size(); ++i)
            out.bytes.push_back({static_cast<std::uint8_t>(s[i]), i == 0 ? firstGapUs : period});
    };
    const std::size_t length = text.size() - responseStart;
    for (std::size_t k = 0; k <= length; ++k) {
        const bool atEnd = k == length;
        TimedByte next = atEnd ? TimedByte{0, period} : text[responseStart + k];
        for (const auto& [n, f] : faults_) {
            if ((n != 0 && n != commandsSeen_) || f.byteIndex != k) continue;
            switch (f.kind) {
                case ElmFaultKind::silence:
                    return out;
                case ElmFaultKind::hangUp:
                    out.hangUp = true;
                    return out;
                case ElmFaultKind::late:
                    next.gapUs += f.delayUs;
                    break;
                case ElmFaultKind::garbage:
                    put(f.text, next.gapUs);
                    next.gapUs = period;
                    break;
                case ElmFaultKind::reset:
                    resetSettings();
                    put(banner(), next.gapUs + (f.delayUs != 0 ? f.delayUs : scaled(brownOutUs)));
                    return out;
                case ElmFaultKind::endlessLine: {
                    std::string stream;
                    while (stream.size() < endlessLength) stream += "41 0C 1A F8 ";
                    put(stream, next.gapUs);
                    return out;
                }
            }
        }
        if (!atEnd) out.bytes.push_back(next);
    }
    return out;
}

std::size_t ElmCore::requestCount(std::uint8_t mode, std::uint8_t pid) const {
    const auto found = requests_.find({mode, pid});
    return found == requests_.end() ? 0 : found->second;
}

}  // namespace sim
