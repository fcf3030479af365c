#include "link/elmanswer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

constexpr std::uint8_t noPid = 255;
constexpr std::uint8_t positiveAnswer = 0x40;

// The engine's identifiers on CAN (ISO 15765-4: ECU #1 answers as 7E8, or 18 DA F1 10).
constexpr std::array<std::uint8_t, 2> engine11{0x07, 0xE8};
constexpr std::array<std::uint8_t, 4> engine29{0x18, 0xDA, 0xF1, 0x10};
// On K-line and J1850 the engine sends from address 10.
constexpr std::uint8_t engineAddress = 0x10;

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

enum class LineKind { frame, progress, noData, error, skipped };

// The adapter's words and what they mean for a request. NO DATA is the car's silence to this
// request: the bus works and nothing answered, which the box reports as its no-data status,
// so it is a refusal. Every other word says the answer did not get through, and a request
// that failed this way must not read as a refusal (the live screen would read on with the
// next PID as if this one had answered with nothing): it takes the way of an answer that
// never came, so the screens stop and try again on the next tick.
//   ?                    the adapter did not take the command line (garbled on its way)
//   STOPPED              a byte reached the adapter while it was still at work: cut off
//   BUFFER FULL          the adapter's buffer overflowed: the answer is lost
//   CAN ERROR, BUS ERROR, BUS BUSY, FB ERROR, BUS INIT: ...ERROR, UNABLE TO CONNECT
//                        the vehicle bus cannot be reached now (ignition off, wiring, a bus
//                        asleep): nothing was refused, the car was not reached
//   DATA ERROR, <DATA ERROR, <RX ERROR
//                        the answer came garbled: its bytes are not to be trusted
//   LV RESET, ACT ALERT, ERRnn
//                        the adapter reset itself or reports an internal fault
bool isErrorWord(std::string_view line) {
    constexpr std::string_view words[] = {"?",         "STOPPED",  "BUFFER FULL", "BUS BUSY",
                                          "UNABLE TO", "LV RESET", "ACT ALERT"};
    if (contains(line, "ERR")) return true;  // every ... ERROR, and the ERRnn codes
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view w) { return line.starts_with(w); });
}

// The command as the adapter echoes it: spaces dropped, upper case.
std::string squeezed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (isSpace(c)) continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

// The bytes of a frame line: hex digits, spaces between bytes or not. On 11-bit CAN the
// identifier comes first as three digits, so the line has an odd count of digits.
std::optional<std::vector<std::uint8_t>> frameBytes(std::string_view line, ElmFamily family) {
    std::string digits;
    for (const char c : line) {
        if (isSpace(c)) continue;
        if (hexValue(c) < 0) return std::nullopt;
        digits.push_back(c);
        if (digits.size() > 2 * elmMaxFrame + 1) return std::nullopt;  // longer than any frame
    }
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    if (family == ElmFamily::can11) {
        if (digits.size() % 2 == 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hexValue(digits[0])));
        i = 1;
    } else if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    for (; i + 1 < digits.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
    // Header (and on CAN the PCI byte) and a service byte at least; no more than the link
    // keeps (511 digits on 11-bit CAN would make 256 bytes).
    const std::size_t shortest = family == ElmFamily::can29 ? 6 : 4;
    if (bytes.size() < shortest || bytes.size() > elmMaxFrame) return std::nullopt;
    // Answers to the tester: on 29-bit CAN to 18 DA F1; on K-line and J1850 to the tester's
    // address F1, or 6B in the older header form. A line without headers begins with its
    // service byte instead.
    if (family == ElmFamily::can29 &&
        !std::equal(engine29.begin(), engine29.begin() + 3, bytes.begin()))
        return std::nullopt;
    if (family == ElmFamily::older && bytes[1] != 0x6B && bytes[1] != 0xF1) return std::nullopt;
    return bytes;
}

std::size_t idLength(ElmFamily family) {
    return family == ElmFamily::can29 ? 4 : 2;
}

// Where the service byte stands in the box's layout: after three header bytes, or after the
// identifier and the PCI (or length) byte.
std::size_t serviceIndex(ElmFamily family) {
    return family == ElmFamily::can29 ? 5 : 3;
}

struct Candidate {
    std::vector<std::uint8_t> frame;
    bool cut = false;  // a multi-frame answer whose frames did not all come
};

// A multi-frame CAN answer of one ECU: its first frame's length and data, then its
// consecutive frames as they came, each with its sequence number.
struct Segmented {
    std::vector<std::uint8_t> id;
    std::size_t length = 0;
    std::vector<std::uint8_t> firstData;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> consecutive;
    std::size_t candidate = 0;  // its place among the candidates
};

// Puts the frames together in sequence order (1, 2, ... 15, 0, 1, ...), wherever they stood
// among the lines; the filler bytes of the last frame fall beyond the length.
Candidate assemble(const Segmented& s) {
    Candidate c;
    c.frame = s.id;
    c.frame.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(s.length, 255)));
    std::vector<std::uint8_t> data = s.firstData;
    std::vector<bool> used(s.consecutive.size(), false);
    for (std::size_t k = 1; data.size() < s.length; ++k) {
        const auto seq = static_cast<std::uint8_t>(k & 0x0F);
        std::size_t i = 0;
        while (i < s.consecutive.size() && (used[i] || s.consecutive[i].first != seq)) ++i;
        if (i == s.consecutive.size()) {
            c.cut = true;
            break;
        }
        used[i] = true;
        const auto& bytes = s.consecutive[i].second;
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    if (data.size() > s.length) data.resize(s.length);
    c.frame.insert(c.frame.end(), data.begin(), data.end());
    if (c.frame.size() > elmMaxFrame) c.frame.resize(elmMaxFrame);
    return c;
}

// The candidates of CAN frame lines: single frames as they are, multi-frame answers put
// together per identifier.
std::vector<Candidate> canCandidates(const std::vector<std::vector<std::uint8_t>>& lines,
                                     ElmFamily family) {
    const std::size_t idLen = idLength(family);
    std::vector<Candidate> candidates;
    std::vector<Segmented> open;  // at most one per identifier
    auto openFor = [&](const std::vector<std::uint8_t>& id) {
        return std::find_if(open.begin(), open.end(),
                            [&](const Segmented& s) { return s.id == id; });
    };
    for (const auto& line : lines) {
        const std::vector<std::uint8_t> id(line.begin(), line.begin() + idLen);
        const std::uint8_t pci = line[idLen];
        const auto rest = line.begin() + idLen + 1;
        switch (pci >> 4) {
            case 0x0:  // single frame: the line as it stands, filler bytes and all
                candidates.push_back({line, false});
                break;
            case 0x1: {  // first frame: a 12-bit length across the PCI and the next byte
                if (rest == line.end()) break;
                Segmented s{id,
                            static_cast<std::size_t>((pci & 0x0F) << 8 | *rest),
                            std::vector<std::uint8_t>(rest + 1, line.end()),
                            {},
                            candidates.size()};
                candidates.push_back({});
                if (auto it = openFor(id); it != open.end())
                    *it = std::move(s);
                else
                    open.push_back(std::move(s));
                break;
            }
            case 0x2:  // consecutive frame
                if (auto it = openFor(id); it != open.end())
                    it->consecutive.emplace_back(pci & 0x0F,
                                                 std::vector<std::uint8_t>(rest, line.end()));
                break;
            default:  // flow control and the rest: no data of an answer
                break;
        }
    }
    for (const Segmented& s : open) candidates[s.candidate] = assemble(s);
    // A first frame replaced by a later one of the same ECU left an empty place.
    std::erase_if(candidates, [](const Candidate& c) { return c.frame.empty(); });
    return candidates;
}

bool answersAt(const std::vector<std::uint8_t>& frame, std::size_t service, std::uint8_t mode,
               std::uint8_t pid) {
    if (frame.size() <= service ||
        frame[service] != static_cast<std::uint8_t>(mode + positiveAnswer))
        return false;
    const bool byPid = (mode == 1 || mode == 2) && pid != noPid;
    return !byPid || (frame.size() > service + 1 && frame[service + 1] == pid);
}

bool answers(const std::vector<std::uint8_t>& frame, ElmFamily family, std::uint8_t mode,
             std::uint8_t pid) {
    return answersAt(frame, serviceIndex(family), mode, pid);
}

std::size_t bitCount(std::uint8_t b) {
    std::size_t n = 0;
    for (; b != 0; b &= static_cast<std::uint8_t>(b - 1)) ++n;
    return n;
}

// The unit a frame came from: its identifier on CAN, its source address (the third header
// byte) on the older buses.
ElmUnit unitOf(const std::vector<std::uint8_t>& frame, ElmFamily family) {
    if (family == ElmFamily::older) return {frame[2]};
    return ElmUnit(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(idLength(family)));
}

ElmUnit engineUnit(ElmFamily family) {
    switch (family) {
        case ElmFamily::can11:
            return ElmUnit(engine11.begin(), engine11.end());
        case ElmFamily::can29:
            return ElmUnit(engine29.begin(), engine29.end());
        case ElmFamily::older:
            break;
    }
    return {engineAddress};
}

// A clone that keeps headers off prints each answer from its service byte on; on CAN a long
// answer comes as its length alone on a line ("008"), then its frames numbered "0:", "1:",
// ... These are put in the box's layout under the engine's header: without headers nothing
// tells the units apart.
std::vector<std::uint8_t> underEngineHeader(const std::vector<std::uint8_t>& message,
                                            ElmFamily family) {
    std::vector<std::uint8_t> frame = engineUnit(family);
    if (family == ElmFamily::older) {
        frame = {0x48, 0x6B, engineAddress};
        frame.insert(frame.end(), message.begin(), message.end());
        std::uint8_t sum = 0;  // the check byte as ISO 9141-2 forms it
        for (const std::uint8_t b : frame) sum = static_cast<std::uint8_t>(sum + b);
        frame.push_back(sum);
    } else {
        // The PCI byte of a single frame, or the length of a long answer, and eight data
        // bytes at least, as the frames carry them.
        frame.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(message.size(), 255)));
        frame.insert(frame.end(), message.begin(), message.end());
        frame.resize(std::max(frame.size(), idLength(family) + 8), 0x00);
    }
    if (frame.size() > elmMaxFrame) frame.resize(elmMaxFrame);
    return frame;
}

// The bytes of a line of hex digits in pairs, spaces between them or not; nothing for any
// other line.
std::optional<std::vector<std::uint8_t>> hexPairs(std::string_view line) {
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : line) {
        if (isSpace(c)) continue;
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
        high = -1;
        if (bytes.size() > elmMaxFrame) return std::nullopt;
    }
    if (high >= 0 || bytes.empty()) return std::nullopt;
    return bytes;
}

// The messages of an answer printed without headers.
std::vector<std::vector<std::uint8_t>> headerlessMessages(
    const std::vector<std::string_view>& lines) {
    std::vector<std::vector<std::uint8_t>> messages;
    std::optional<std::size_t> longLength;  // a long CAN answer being put together
    std::vector<std::uint8_t> longData;
    std::size_t nextSegment = 0;
    auto endLong = [&] {
        if (longLength && longData.size() >= *longLength) {
            longData.resize(*longLength);
            messages.push_back(longData);
        }
        longLength.reset();
        longData.clear();
    };
    for (const std::string_view line : lines) {
        if (line.size() == 3 && hexValue(line[0]) >= 0 && hexValue(line[1]) >= 0 &&
            hexValue(line[2]) >= 0) {
            endLong();
            longLength = static_cast<std::size_t>(hexValue(line[0]) * 256 + hexValue(line[1]) * 16 +
                                                  hexValue(line[2]));
            nextSegment = 0;
            continue;
        }
        if (line.size() >= 2 && line[1] == ':' && hexValue(line[0]) >= 0) {
            const auto bytes = hexPairs(line.substr(2));
            if (longLength && bytes &&
                static_cast<std::size_t>(hexValue(line[0])) == (nextSegment & 0x0F)) {
                longData.insert(longData.end(), bytes->begin(), bytes->end());
                ++nextSegment;
                if (longData.size() > elmMaxFrame) longData.resize(elmMaxFrame);
            }
            continue;
        }
        endLong();
        if (auto bytes = hexPairs(line)) messages.push_back(std::move(*bytes));
    }
    endLong();
    return messages;
}

}  // namespace

ElmFamily elmFamily(std::uint16_t protocolMask) {
    if (protocolMask >= 256) return ElmFamily::can29;
    if (protocolMask >= 64) return ElmFamily::can11;
    return ElmFamily::older;
}

std::vector<std::string_view> elmLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && isSpace(line.front())) line.remove_prefix(1);
        while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool isElmProgress(std::string_view line) {
    if (contains(line, "ERR")) return false;
    return line.starts_with("SEARCHING") || line.starts_with("BUS INIT");
}

namespace {

struct Reading {
    bool error = false;
    bool noData = false;
    std::vector<std::string_view> lines;  // the lines that may carry frames
    std::vector<std::vector<std::uint8_t>> frames;
};

Reading readLines(std::string_view text, std::string_view command, ElmFamily family) {
    const std::string echo = squeezed(command);
    Reading r;
    for (const std::string_view line : elmLines(text)) {
        if (!echo.empty() && squeezed(line) == echo) continue;
        if (isElmProgress(line)) continue;
        if (line == "NO DATA") {
            r.noData = true;
        } else if (isErrorWord(line)) {
            r.error = true;
        } else {
            r.lines.push_back(line);
            if (auto bytes = frameBytes(line, family)) r.frames.push_back(std::move(*bytes));
        }
        // Anything else (an OK, noise) carries nothing of the answer.
    }
    return r;
}

std::vector<Candidate> candidatesOf(std::vector<std::vector<std::uint8_t>> frames,
                                    ElmFamily family) {
    if (family != ElmFamily::older) return canCandidates(frames, family);
    std::vector<Candidate> candidates;
    for (auto& f : frames) candidates.push_back({std::move(f), false});
    return candidates;
}

// Answers that the older buses spread over several frames of one unit: the stored and pending
// codes (three a frame) and the vehicle information (four bytes a frame). They are handed
// on one after the other, each in the box's frame layout.
bool spreadOverFrames(ElmFamily family, std::uint8_t mode) {
    return family == ElmFamily::older && (mode == 0x03 || mode == 0x07 || mode == 0x09);
}

void appendFrame(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& frame) {
    if (to.size() + frame.size() <= elmMaxFrame) to.insert(to.end(), frame.begin(), frame.end());
}

// A negative answer (7F, the mode, the reason) of the unit: handed on as a frame, so the
// screens can tell why a request other than a reading was refused (a clear while the engine
// runs).
const Candidate* negativeAnswer(const std::vector<Candidate>& candidates, ElmFamily family,
                                std::uint8_t mode, const ElmUnit& wanted) {
    if (mode == 1 || mode == 2) return nullptr;
    const std::size_t service = serviceIndex(family);
    for (const Candidate& c : candidates)
        if (!c.cut && c.frame.size() > service + 2 && c.frame[service] == 0x7F &&
            c.frame[service + 1] == mode && unitOf(c.frame, family) == wanted)
            return &c;
    return nullptr;
}

}  // namespace

ElmAnswer readElmAnswer(std::string_view text, std::string_view command, ElmFamily family,
                        std::uint8_t mode, std::uint8_t pid, const ElmUnit& unit) {
    Reading r = readLines(text, command, family);
    ElmAnswer answer;
    answer.frameLines = r.frames.size();
    if (r.error) return answer;

    const std::vector<Candidate> candidates = candidatesOf(std::move(r.frames), family);
    // The unit kept to when one was chosen; otherwise the engine, or the first that answers.
    const ElmUnit wanted = unit.empty() ? engineUnit(family) : unit;
    const Candidate* chosen = nullptr;
    bool answered = false;
    for (const Candidate& c : candidates) {
        if (!answers(c.frame, family, mode, pid)) continue;
        answered = true;
        if (unitOf(c.frame, family) == wanted) {
            chosen = &c;
            break;
        }
        if (!chosen && unit.empty()) chosen = &c;
    }
    // The unit kept to (or the engine) refused: that is the answer, whatever other units
    // said.
    const Candidate* refusal = negativeAnswer(candidates, family, mode, wanted);
    if (refusal && (!chosen || unitOf(chosen->frame, family) != wanted)) {
        answer.outcome = ElmOutcome::frame;
        answer.frame = refusal->frame;
        return answer;
    }
    if (chosen) {
        if (chosen->cut) return answer;
        answer.outcome = ElmOutcome::frame;
        answer.frame = chosen->frame;
        if (spreadOverFrames(family, mode)) {
            const ElmUnit from = unitOf(chosen->frame, family);
            for (const Candidate* c = chosen + 1; c != candidates.data() + candidates.size(); ++c)
                if (answers(c->frame, family, mode, pid) && unitOf(c->frame, family) == from)
                    appendFrame(answer.frame, c->frame);
        }
        return answer;
    }
    if (answered || r.noData) {
        answer.outcome = ElmOutcome::refused;
        return answer;
    }
    // No frame with headers answers: the lines may be a clone's without them.
    const auto messages = headerlessMessages(r.lines);
    for (auto m = messages.begin(); m != messages.end(); ++m) {
        if (!answersAt(*m, 0, mode, pid)) continue;
        answer.outcome = ElmOutcome::frame;
        answer.frame = underEngineHeader(*m, family);
        answer.frameLines = messages.size();
        answer.headerless = true;
        if (spreadOverFrames(family, mode))
            for (auto more = m + 1; more != messages.end(); ++more)
                if (answersAt(*more, 0, mode, pid))
                    appendFrame(answer.frame, underEngineHeader(*more, family));
        return answer;
    }
    if (!candidates.empty() || !messages.empty()) answer.outcome = ElmOutcome::refused;
    return answer;
}

ElmUnit elmChooseUnit(std::string_view text, ElmFamily family) {
    Reading r = readLines(text, "0100", family);
    const ElmUnit engine = engineUnit(family);
    ElmUnit best;
    std::size_t bestBits = 0;
    for (const Candidate& c : candidatesOf(std::move(r.frames), family)) {
        if (c.cut || !answers(c.frame, family, 1, 0x00)) continue;
        const ElmUnit u = unitOf(c.frame, family);
        if (u == engine) return u;
        const std::size_t first = serviceIndex(family) + 2;
        std::size_t bits = 0;
        for (std::size_t i = first; i < first + 4 && i < c.frame.size(); ++i)
            bits += bitCount(c.frame[i]);
        if (best.empty() || bits > bestBits) {
            best = u;
            bestBits = bits;
        }
    }
    return best;
}

bool isElmReset(std::string_view text) {
    const auto lines = elmLines(text);
    return std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
        return line.starts_with("ELM327") || contains(line, "LV RESET");
    });
}
