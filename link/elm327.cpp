// The ELM327 adapter's text commands behind the link's operations.
#include "link/elm327.h"

#include <algorithm>
#include <chrono>

#include "link/elmanswer.h"

namespace {

constexpr char prompt = '>';
constexpr char endOfCommand = '\r';

// No answer of the adapter is longer than this; more is a line without an end, or noise.
constexpr std::size_t maxAnswerBytes = 4096;

// The chip's number on the identification screen: "327 v1.50".
constexpr double elmChipNumber = 327;

// Answer count digits are understood from version 1.3 on.
constexpr std::uint16_t countDigitVersion = 130;

// A probe at one rate: over Bluetooth, or from a slow clone, the answer may come 300 ms
// late at every rate; half a second each keeps the whole search (seven rates after the
// box's 100 ms ping) near four seconds.
constexpr std::uint16_t probeMs = 500;
// Before a probe the line must have been quiet this long: what an earlier rate's bytes made
// the adapter say, and noise, are dropped.
constexpr std::uint16_t quietMs = 50;
// After a wait that ran out: the adapter's prompt for a lone CR, and the quiet after it that
// shows no late answer is still on its way.
constexpr std::uint16_t resyncMs = 1000;
constexpr std::uint16_t resyncQuietMs = 500;

// A wait the user abandoned: the prompt the adapter may have sent already comes at once;
// stopped, it prints STOPPED and its prompt within a few bytes' time.
constexpr std::uint16_t interruptMs = 50;
constexpr std::uint16_t stopMs = 500;

// Reset: the genuine chip runs its start-up (a lamp test) before it answers.
constexpr std::uint16_t resetMs = 2500;
// Settings: answered at once, over Bluetooth a little later.
constexpr std::uint16_t settingMs = 1000;
// A request: the adapter waits for the car's answers (its own time-out is 200 ms by default,
// shorter with adaptive timing) before the prompt; a second more for a slow clone or link.
constexpr std::uint16_t requestMs = 1000;
// Finding the car's protocol, and waking a K-line bus (a 5-baud initialisation takes about
// three seconds per attempt): the adapter's search through every protocol takes seconds.
constexpr std::uint16_t searchMs = 20000;

std::string hexByte(std::uint8_t b) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0x0F]};
}

bool hasLine(std::string_view text, std::string_view wanted) {
    const auto lines = elmLines(text);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// A line the adapter did not take: ?, or a clone's longer word for it (?WRONG HEXCHAR COUNT).
bool refusedLine(std::string_view text) {
    const auto lines = elmLines(text);
    return std::any_of(lines.begin(), lines.end(),
                       [](std::string_view line) { return line.starts_with('?'); });
}

// What the adapter says before its prompt is text: printable characters and line ends.
// Bytes heard at a wrong rate are not, nor is a lone prompt byte in noise.
bool readable(std::string_view text) {
    bool any = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') continue;
        if (u < 0x20 || u > 0x7E) return false;
        if (c != ' ') any = true;
    }
    return any;
}

// "ELM327 v1.5" -> 150, "v2.1" -> 210, "v1.4b" -> 140, "v1.03" -> 103; 0 without a version.
std::uint16_t versionOf(std::string_view text) {
    for (std::size_t i = 0; i + 3 < text.size(); ++i) {
        if ((text[i] != 'v' && text[i] != 'V') || text[i + 1] < '0' || text[i + 1] > '9') continue;
        std::size_t j = i + 1;
        int major = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9' && major < 100)
            major = major * 10 + (text[j++] - '0');
        if (j + 1 >= text.size() || text[j] != '.' || text[j + 1] < '0' || text[j + 1] > '9')
            continue;
        int minor = text[j + 1] - '0';
        if (j + 2 < text.size() && text[j + 2] >= '0' && text[j + 2] <= '9')
            minor = minor * 10 + (text[j + 2] - '0');
        else
            minor *= 10;
        return static_cast<std::uint16_t>(major * 100 + minor);
    }
    return 0;
}

// The protocol the adapter uses (AT DPN: its number, an A in front when it was found
// automatically), as the protocol word of the box.
std::uint16_t protocolWord(std::string_view text) {
    for (std::string_view line : elmLines(text)) {
        if (line.size() == 2 && (line[0] == 'A' || line[0] == 'a')) line.remove_prefix(1);
        if (line.size() != 1) continue;
        switch (line[0]) {
            case '1':
                return 16;  // SAE J1850 PWM
            case '2':
                return 32;  // SAE J1850 VPW
            case '3':
                return 1;  // ISO 9141-2
            case '4':
                return 4;  // ISO 14230-4 KWP, 5-baud initialisation
            case '5':
                return 8;  // ISO 14230-4 KWP, fast initialisation
            case '6':
                return 128;  // ISO 15765-4 CAN, 11-bit, 500 kbit/s
            case '7':
                return 512;  // ISO 15765-4 CAN, 29-bit, 500 kbit/s
            case '8':
                return 64;  // ISO 15765-4 CAN, 11-bit, 250 kbit/s
            case '9':
                return 256;  // ISO 15765-4 CAN, 29-bit, 250 kbit/s
            default:
                return 0;  // 0: none found; others are not OBD protocols
        }
    }
    return 0;
}

// The line begun so far is a progress line: SEARCHING..., BUS INIT: ...
bool progressLine(std::string_view line) {
    return line.starts_with("SEARCHING") || line.starts_with("BUS INIT");
}

}  // namespace

std::int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Elm327Commands::Elm327Commands(BytePort& port, MsClock clock)
    : port_(port), clock_(clock ? std::move(clock) : MsClock(steadyMs)) {}

void Elm327Commands::forget() {
    speed_ = 0;
    countDigit_ = false;
    expected_ = {};
    forgetGroups();
}

namespace {

// Whether a line of text is the echo of the command.
bool isEcho(std::string_view line, std::string_view command) {
    std::size_t i = 0;
    for (const char c : line) {
        if (c == ' ') continue;
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (i >= command.size() || command[i] != u) return false;
        ++i;
    }
    return i == command.size();
}

}  // namespace

Elm327Commands::Text Elm327Commands::readText(const Patience& patience, std::string_view command) {
    Text t;
    const std::int64_t deadline = clock_() + patience.totalMs;
    bool progress = false;
    bool started = false;  // the answer's first byte came (its echo does not count)
    std::size_t lineStart = 0;
    while (t.text.size() < maxAnswerBytes) {
        const std::int64_t left = deadline - clock_();
        if (left <= 0) break;
        std::int64_t wait = started ? patience.gapMs : patience.firstMs;
        if (progress) wait = left;
        wait = std::clamp<std::int64_t>(std::min(wait, left), 1, 65535);
        const std::uint8_t b = port_.readByte(static_cast<std::uint16_t>(wait));
        if (port_.timedOut()) break;
        if (b == static_cast<std::uint8_t>(prompt)) {
            t.prompt = true;
            break;
        }
        if (b == 0) continue;  // some adapters send NUL bytes between lines
        t.text.push_back(static_cast<char>(b));
        if (b == '\r' || b == '\n') {
            // The echo of the command, alone so far: the answer itself is still to come, and
            // may take as long as a first byte (a reset's banner, a silent protocol search).
            const std::string_view line =
                std::string_view(t.text).substr(lineStart, t.text.size() - 1 - lineStart);
            if (!command.empty() && isEcho(line, command) &&
                std::string_view(t.text).substr(0, lineStart).find_first_not_of("\r\n") ==
                    std::string_view::npos)
                started = false;
            lineStart = t.text.size();
        } else {
            started = true;
        }
        if (b != '\r' && b != '\n' && patience.progressWaits && !progress &&
            t.text.size() - lineStart == 9) {
            // Once the adapter reports progress, its next line may be seconds away.
            progress = progressLine(std::string_view(t.text).substr(lineStart));
        }
    }
    return t;
}

void Elm327Commands::flush(std::uint16_t quiet, std::int64_t atMostMs) {
    const std::int64_t deadline = clock_() + atMostMs;
    while (clock_() < deadline) {
        port_.readByte(quiet);
        if (port_.timedOut()) break;
    }
}

// The adapter may still be answering (a byte stops it: STOPPED), or its answer was lost
// (a lone CR repeats the command). Either way its prompt follows; that, and whatever came
// before or comes soon after, is dropped.
void Elm327Commands::resync() {
    needsPrompt_ = false;
    port_.purgePort();
    port_.writeByte(endOfCommand);
    readText({resyncMs, resyncMs, 3 * resyncMs, false});
    flush(resyncQuietMs, 2 * resyncMs);
}

Elm327Commands::Text Elm327Commands::exchange(std::string_view command, const Patience& patience) {
    if (needsPrompt_) resync();
    port_.purgePort();
    for (const char c : command) port_.writeByte(static_cast<std::uint8_t>(c));
    port_.writeByte(endOfCommand);
    Text t = readText(patience, command);
    needsPrompt_ = !t.prompt;
    return t;
}

// An answer at this rate: readable text and the prompt.
bool Elm327Commands::answersAt(const Patience& patience) {
    Text t = exchange("ATI", patience);
    // The tail of what the adapter said to an earlier rate's bytes may come first, or
    // noise with a byte that looks like the prompt: the answer to ATI follows.
    for (int more = 0; more < 2 && t.prompt && !readable(t.text); ++more) t = readText(patience);
    needsPrompt_ = false;
    return t.prompt && readable(t.text);
}

// Whatever bytes of the earlier rates the adapter kept in its line, ATI ends it; the answer
// may be its version or a ?, either with its prompt. A second ATI at the same rate, which
// then meets a clean line, must be answered too: a late answer to an earlier rate's probe,
// or noise, cannot answer twice.
bool Elm327Commands::probe(std::uint32_t rate) {
    if (!port_.setSpeed(rate)) return false;
    flush(quietMs, probeMs);
    const Patience patience{probeMs, probeMs, 3 * probeMs, false};
    return answersAt(patience) && answersAt(patience);
}

bool Elm327Commands::find() {
    const std::uint32_t known = speed_;
    if (known != 0 && probe(known)) return true;
    for (const std::uint32_t rate : rates) {
        if (rate == known || !probe(rate)) continue;
        speed_ = rate;
        return true;
    }
    port_.setSpeed(known != 0 ? known : 9600);
    return false;
}

// The prompt may already be waiting (the adapter had finished): then the adapter is idle
// and is sent nothing. Otherwise a space stops it: a byte it drops without a word when it
// is idle after all, where a lone CR would repeat the last command.
void Elm327Commands::interrupt() {
    if (readText({interruptMs, interruptMs, interruptMs, false}).prompt) {
        needsPrompt_ = false;
        return;
    }
    port_.writeByte(' ');
    // No prompt even so: the next command begins with a lone CR and the prompt for it.
    needsPrompt_ = !readText({stopMs, stopMs, stopMs, false}).prompt;
}

PingRead Elm327Commands::pingBox() {
    return {.timedOut = !find(), .lastReply = std::nullopt};
}

// A setting answers OK; a clone that lacks one answers ?, which only matters for those the
// frames depend on.
std::optional<bool> Elm327Commands::setting(std::string_view command, bool mustSayOk) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Text t = exchange(command, {settingMs, settingMs, 2 * settingMs, false});
        if (!t.prompt) return std::nullopt;
        if (!mustSayOk || hasLine(t.text, "OK")) {
            // Echo off took when the answers after it come without their echo; a clone
            // that keeps it on is read as it is.
            const auto lines = elmLines(t.text);
            if (command == "ATE0")
                echoOff_ = true;
            else if (!lines.empty() && isEcho(lines.front(), command))
                echoOff_ = false;
            return true;
        }
    }
    return false;
}

bool Elm327Commands::setUp(std::string_view protocol, bool& timedOut) {
    // Echo off (its own echo still comes), linefeeds off, headers on: the frame layout
    // depends on the headers. Adaptive timing is asked for; a clone without it still works,
    // only slower.
    struct Setting {
        std::string command;
        bool mustSayOk;
    };
    const Setting settings[] = {{"ATE0", true},
                                {"ATL0", true},
                                {"ATH1", true},
                                {"ATAT1", false},
                                {"ATSP" + std::string(protocol), true}};
    echoOff_ = false;
    for (const Setting& s : settings) {
        const std::optional<bool> took = setting(s.command, s.mustSayOk);
        timedOut = !took;
        if (!took || !*took) return false;
    }
    return true;
}

IdentityRead Elm327Commands::readBoxIdentity() {
    IdentityRead r;
    const auto silent = [&r]() -> IdentityRead {
        r.timedOut = true;
        return r;
    };
    countDigit_ = false;
    expected_ = {};
    plainOnly_ = {};
    forgetGroups();
    unit_.clear();
    protocolNumber_ = "0";
    // A reset first: whatever an earlier program set is gone, and echo is on again. The
    // automatic protocol search is asked for.
    const Text reset = exchange("ATZ", {resetMs, settingMs, resetMs + settingMs, false});
    if (!reset.prompt) return silent();
    if (!setUp("0", r.timedOut)) return r;

    const Text info = exchange("ATI", {settingMs, settingMs, 2 * settingMs, false});
    if (!info.prompt) return silent();
    std::uint16_t version = versionOf(info.text);
    if (version == 0) version = versionOf(reset.text);
    r.firmwareVersion = version;
    r.chipNumber = elmChipNumber;

    // The first request lets the adapter find the car's protocol; whether the car answers
    // it, the adapter then names the protocol it found (or none).
    // Clones that search without a word wait silently, so the first byte may take as long.
    const Text first = exchange("0100", {searchMs, requestMs, searchMs, true});
    if (!first.prompt) return silent();
    const Text number = exchange("ATDPN", {settingMs, settingMs, 2 * settingMs, false});
    if (!number.prompt) return silent();
    const std::uint16_t word = protocolWord(number.text);
    r.protocolMask = word;
    if (word != 0) {
        for (std::string_view line : elmLines(number.text)) {
            if (line.size() == 2 && (line[0] == 'A' || line[0] == 'a')) line.remove_prefix(1);
            if (line.size() == 1) protocolNumber_ = std::string(line);
        }
        unit_ = elmChooseUnit(first.text, elmFamily(word));
    }
    countDigit_ = version >= countDigitVersion;
    return r;
}

void Elm327Commands::recover() {
    // The banner may still be on its way, and what the adapter printed after it.
    flush(resyncQuietMs, resetMs);
    needsPrompt_ = false;
    bool timedOut = false;
    setUp(protocolNumber_, timedOut);
}

bool Elm327Commands::recoveredFromReset(const std::string& answer, std::string_view sent) {
    // The adapter started again (a supply dip while cranking): its banner, or the echo it
    // had been told to leave off. Set it up again; the request has no answer.
    const std::vector<std::string_view> lines = elmLines(answer);
    if (!isElmReset(answer) && !(echoOff_ && !lines.empty() && isEcho(lines.front(), sent)))
        return false;
    recover();
    return true;
}

RequestRead Elm327Commands::obdRequest(std::uint8_t mode, std::uint8_t pid,
                                       std::uint16_t protocolMask) {
    return request(mode, pid, protocolMask, countDigit_);
}

RequestRead Elm327Commands::request(std::uint8_t mode, std::uint8_t pid, std::uint16_t protocolMask,
                                    bool withCount) {
    std::string command = hexByte(mode);
    if (pid != noPid) command += hexByte(pid);
    // A freeze frame request names the frame: number 0, the one the codes stored.
    if (mode == 2) command += "00";
    const bool byPid = (mode == 1 || mode == 2) && pid != noPid;
    const std::uint8_t count = byPid ? expected_[mode - 1u][pid] : 0;
    const bool countSent = withCount && count != 0 && !plainOnly_[mode - 1u][pid];
    const std::string sent = countSent ? command + hexByte(count).substr(1) : command;

    RequestRead r;
    const Text t = exchange(sent, {requestMs, requestMs, searchMs, true});
    if (recoveredFromReset(t.text, sent)) return r;
    const ElmAnswer answer =
        t.prompt ? readElmAnswer(t.text, sent, elmFamily(protocolMask), mode, pid, unit_)
                 : ElmAnswer{};
    if (countSent && answer.outcome != ElmOutcome::frame) {
        // No frame to the request with the digit (NO DATA, ?WRONG HEXCHAR COUNT, another
        // PID's frame, nothing in time): asked again without it. When that answers, the
        // digit is left off: for the adapter when it did not take the digit, else for
        // this PID.
        RequestRead plain = request(mode, pid, protocolMask, false);
        if (plain.outcome == RequestOutcome::frame) {
            if (refusedLine(t.text))
                countDigit_ = false;
            else
                plainOnly_[mode - 1u][pid] = true;
        }
        return plain;
    }
    if (!t.prompt || answer.outcome == ElmOutcome::failed) return r;
    if (answer.outcome == ElmOutcome::refused) {
        r.outcome = RequestOutcome::refused;
        return r;
    }
    // As many answers as came to the plain request are worth waiting for next time.
    if (byPid && !countSent && answer.frameLines >= 1 && answer.frameLines <= 15)
        expected_[mode - 1u][pid] = static_cast<std::uint8_t>(answer.frameLines);

    r.outcome = RequestOutcome::frame;
    r.length = std::min(answer.frame.size(), r.frame.size());
    std::copy_n(answer.frame.begin(), r.length, r.frame.begin());
    r.lastReply = static_cast<std::uint8_t>(r.length);
    return r;
}

// Several mode 1 PIDs in one request, read as one PID's request is: the answer count digit
// learnt per group, a reset recovered from.
RequestRead Elm327Commands::groupRequest(std::span<const PidAsk> group, std::uint16_t protocolMask,
                                         bool withCount) {
    std::string command = "01";
    for (const PidAsk& a : group) command += hexByte(a.pid);
    const auto known = groupExpected_.find(command);
    const std::uint8_t count = known == groupExpected_.end() ? 0 : known->second;
    const bool countSent = withCount && count != 0;
    const std::string sent = countSent ? command + hexByte(count).substr(1) : command;

    RequestRead r;
    const Text t = exchange(sent, {requestMs, requestMs, searchMs, true});
    if (recoveredFromReset(t.text, sent)) return r;
    const ElmAnswer answer =
        t.prompt ? readElmAnswer(t.text, sent, elmFamily(protocolMask), 1, noPid, unit_)
                 : ElmAnswer{};
    if (countSent && answer.outcome != ElmOutcome::frame) {
        RequestRead plain = groupRequest(group, protocolMask, false);
        if (plain.outcome == RequestOutcome::frame) {
            if (refusedLine(t.text))
                countDigit_ = false;
            else
                groupExpected_[command] = 0;
        }
        return plain;
    }
    if (!t.prompt || answer.outcome == ElmOutcome::failed) return r;
    if (answer.outcome == ElmOutcome::refused) {
        r.outcome = RequestOutcome::refused;
        return r;
    }
    if (!countSent && known == groupExpected_.end() && answer.frameLines >= 1 &&
        answer.frameLines <= 15)
        groupExpected_[command] = static_cast<std::uint8_t>(answer.frameLines);
    r.outcome = RequestOutcome::frame;
    r.length = std::min(answer.frame.size(), r.frame.size());
    std::copy_n(answer.frame.begin(), r.length, r.frame.begin());
    r.lastReply = static_cast<std::uint8_t>(r.length);
    return r;
}
