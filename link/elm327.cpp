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

// A probe at one rate: an adapter answers at once; a quarter of a second each keeps the
// whole search (six rates after the box's 100 ms ping) near two seconds.
constexpr std::uint16_t probeMs = 250;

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
}

Elm327Commands::Text Elm327Commands::readText(const Patience& patience) {
    Text t;
    const std::int64_t deadline = clock_() + patience.totalMs;
    bool progress = false;
    std::size_t lineStart = 0;
    while (t.text.size() < maxAnswerBytes) {
        const std::int64_t left = deadline - clock_();
        if (left <= 0) break;
        std::int64_t wait = t.text.empty() ? patience.firstMs : patience.gapMs;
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
            lineStart = t.text.size();
        } else if (patience.progressWaits && !progress && t.text.size() - lineStart == 9) {
            // Once the adapter reports progress, its next line may be seconds away.
            progress = progressLine(std::string_view(t.text).substr(lineStart));
        }
    }
    return t;
}

Elm327Commands::Text Elm327Commands::exchange(std::string_view command, const Patience& patience) {
    port_.purgePort();
    for (const char c : command) port_.writeByte(static_cast<std::uint8_t>(c));
    port_.writeByte(endOfCommand);
    return readText(patience);
}

bool Elm327Commands::probe(std::uint32_t rate) {
    if (!port_.setSpeed(rate)) return false;
    // Whatever bytes of the earlier rates the adapter kept in its line, ATI ends it; the
    // answer may be its version or a ?, either with its prompt.
    const Patience patience{probeMs, 100, probeMs + 100, false};
    Text t = exchange("ATI", patience);
    // The tail of what the adapter said to an earlier rate's bytes may come first, or
    // noise with a byte that looks like the prompt: the answer to ATI follows.
    for (int more = 0; more < 2 && t.prompt && !readable(t.text); ++more) t = readText(patience);
    return t.prompt && readable(t.text);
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
    if (readText({interruptMs, interruptMs, interruptMs, false}).prompt) return;
    port_.writeByte(' ');
    readText({stopMs, stopMs, stopMs, false});
}

PingRead Elm327Commands::pingBox() {
    return {.timedOut = !find(), .lastReply = std::nullopt};
}

// A setting answers OK; a clone that lacks one answers ?, which only matters for those the
// frames depend on.
std::optional<bool> Elm327Commands::setting(std::string_view command, bool mustSayOk) {
    const Text t = exchange(command, {settingMs, settingMs, 2 * settingMs, false});
    if (!t.prompt) return std::nullopt;
    return !mustSayOk || hasLine(t.text, "OK");
}

IdentityRead Elm327Commands::readBoxIdentity() {
    IdentityRead r;
    const auto silent = [&r]() -> IdentityRead {
        r.timedOut = true;
        return r;
    };
    countDigit_ = false;
    expected_ = {};
    // A reset first: whatever an earlier program set is gone, and echo is on again.
    const Text reset = exchange("ATZ", {resetMs, settingMs, resetMs + settingMs, false});
    if (!reset.prompt) return silent();
    // Echo off (its own echo still comes), linefeeds off, headers on: the frame layout
    // depends on the headers. Adaptive timing and the automatic protocol search are asked
    // for; a clone without adaptive timing still works, only slower.
    struct Setting {
        std::string_view command;
        bool mustSayOk;
    };
    constexpr Setting settings[] = {
        {"ATE0", false}, {"ATL0", false}, {"ATH1", true}, {"ATAT1", false}, {"ATSP0", true}};
    for (const Setting& s : settings) {
        const std::optional<bool> took = setting(s.command, s.mustSayOk);
        if (!took) return silent();
        if (!*took) return r;
    }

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
    r.protocolMask = protocolWord(number.text);
    countDigit_ = version >= countDigitVersion;
    return r;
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
    const bool countSent = withCount && count != 0;
    const std::string sent = countSent ? command + hexByte(count).substr(1) : command;

    RequestRead r;
    const Text t = exchange(sent, {requestMs, requestMs, searchMs, true});
    if (!t.prompt) return r;
    // An adapter that claims 1.3 or later but lacks the count digit: plain requests from now on.
    if (countSent && hasLine(t.text, "?")) {
        countDigit_ = false;
        return request(mode, pid, protocolMask, false);
    }
    const ElmAnswer answer = readElmAnswer(t.text, sent, elmFamily(protocolMask), mode, pid);
    if (answer.outcome == ElmOutcome::failed) return r;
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
