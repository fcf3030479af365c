// Reading an ELM327 adapter's answer to one OBD request: the text it sent before its prompt,
// cut into lines; progress, word and echo lines told apart from frames; the engine's answer
// put together in the interface box's frame layout. No port here: the text is all it needs.
//
// With headers on (AT H1) a frame line already is the box's layout:
//   ISO 9141-2, KWP, J1850  48 6B 10 41 0C 1A F8 CS   three header bytes, service, PID, data,
//                                                     check byte
//   CAN 11-bit              7E8 04 41 0C 1A F8 00 00  identifier as 07 E8, PCI, service, ...
//   CAN 29-bit              18 DA F1 10 04 41 0C ...  four identifier bytes, PCI, service, ...
// so A is at index 5, or 7 on 29-bit CAN. Spaces between the bytes may be on or off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class ElmFamily {
    older,  // ISO 9141-2, KWP2000, J1850: three header bytes
    can11,  // CAN with 11-bit identifiers, shown as three hex digits
    can29,  // CAN with 29-bit identifiers, shown as four bytes
};

// The frame family of a protocol word (thresholds as the frame rules use them).
ElmFamily elmFamily(std::uint16_t protocolMask);

enum class ElmOutcome {
    frame,    // the engine's answer to this request
    refused,  // NO DATA, or only answers to something else (a negative answer, another PID)
    failed,   // the answer did not get through: an error word, a cut multi-frame answer, or
              // nothing readable
};

struct ElmAnswer {
    ElmOutcome outcome = ElmOutcome::failed;
    // For ElmOutcome::frame: the box's layout, at most 255 bytes.
    std::vector<std::uint8_t> frame;
    // Frame lines of every ECU that answered: how many answers to wait for next time.
    std::size_t frameLines = 0;
    // The frame was printed without headers and put under the engine's.
    bool headerless = false;
};

// A control unit by what its frames begin with: the identifier on CAN (07 E8, or 18 DA F1
// 10), the source address on K-line and J1850 (10). Empty: none chosen.
using ElmUnit = std::vector<std::uint8_t>;

// The longest frame the link keeps (the size of rxBuffer).
inline constexpr std::size_t elmMaxFrame = 255;

// Reads the text of one answer (without its prompt) to the request `mode`/`pid` (pid 255:
// none), sent as `command` (its echo, when a clone left echo on, is skipped). With a unit
// given, only that unit's answer counts; without, the engine's, else the first. Lines
// without headers are read when no line with them answers.
ElmAnswer readElmAnswer(std::string_view text, std::string_view command, ElmFamily family,
                        std::uint8_t mode, std::uint8_t pid, const ElmUnit& unit = {});

// The unit to keep to, from the answers to 0100: the engine when it answered, otherwise the
// unit whose bitmap names the most PIDs. Empty when no unit answered with headers.
ElmUnit elmChooseUnit(std::string_view text, ElmFamily family);

// True when the text shows the adapter started again: its banner (ELM327 v...) or LV RESET.
bool isElmReset(std::string_view text);

// The lines of an answer, empty ones dropped, each without the spaces at its ends.
std::vector<std::string_view> elmLines(std::string_view text);

// True for a line the adapter prints while it works: SEARCHING..., BUS INIT: ... (OK).
bool isElmProgress(std::string_view line);
