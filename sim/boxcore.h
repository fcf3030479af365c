// The interface box as a byte machine: bytes from the PC in, timed bytes back out. Shared by
// the in-process SimulatedBox (virtual clock) and eobd-boxsim (a pseudo-terminal, real time).
//
// Box commands (one byte from the PC) and answers:
//   3 presence          status, then two bytes 'O' 'K'
//   4 firmware version  status, H, L
//   6 chip number       status, H, L   (an older chip: status, then the lone byte 6)
//   5 vehicle protocol  status, H, L   (the protocol word, 0 when no car was found)
//   2 OBD request       acknowledge 6; then the PC sends the mode and, for modes that take
//                       one, the PID; then status 2, length N and N frame bytes, or a refusal
//                       status (statusNoData) alone when the car gives no answer.
// The status byte of commands 3 to 6 echoes the command byte.
//
// Frames are the car's message as it came off the vehicle bus:
//   ISO 9141-2  48 6B 10 | service | PID | data...        | checksum (sum of the bytes)
//   KWP2000     8n F1 10 | service | PID | data...        | checksum (n: bytes from service on)
//   J1850       41 6B 10 | service | PID | data...        | CRC-8 (SAE J1850)
//   CAN 11-bit  07 E8          | length | service | PID | data... | padding to 8 bytes
//   CAN 29-bit  18 DA F1 10    | length | service | PID | data... | padding to 8 bytes
//     (the padding is the car's canFiller)
// so the first data byte A is at index 5, or 7 on 29-bit CAN. Service is mode + 0x40.
//   Mode 2: the PID is followed by the frame number (0), which is A; the value starts at B.
//   Mode 3 (7), older protocols: 43 (47) then three codes, high byte first, zero-padded, so
//     the first code's high byte is at index 4, just ahead of A; one bus frame per three
//     codes, the frames one after the other, each with its check byte.
//   Mode 3 (7), CAN: 43 (47), the count of codes, then every code, so the count sits just
//     ahead of A and the first code is A, B. An answer longer than a CAN frame comes whole,
//     its length after the identifier (the box assembles the frames of the bus).
//   Mode 9: 49, the info type, and its data: on CAN one message (VIN and calibration IDs
//     assembled as above), on the older buses the frames of the bus one after the other.
//   Mode 4: 44 alone (a positive answer); it clears the codes, the lamp and the freeze frame;
//     while the engine runs the car refuses: 7F 04 22.
// A box that passes only the first bus frame of an answer (BoxOptions::wholeAnswers false)
// sends the first frame of a longer CAN answer as it came (PCI 1L LL and six bytes), and of
// several frames on the older buses the first one alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "sim/interfacecore.h"
#include "sim/vehicle.h"

namespace sim {

// Places of the bytes in an answer, counted from 0 at the first byte the box sends back
// for a command. Command 2: acknowledge, status, length, then the frame bytes.
namespace answer {
constexpr std::size_t ack = 0;
constexpr std::size_t status = 1;
constexpr std::size_t length = 2;
constexpr std::size_t frame(std::size_t i) {
    return 3 + i;
}
// Commands 3 to 6: status, then H and L.
constexpr std::size_t idStatus = 0;
constexpr std::size_t high = 1;
constexpr std::size_t low = 2;
}  // namespace answer

constexpr std::uint8_t statusFrame = 2;   // a frame follows
constexpr std::uint8_t statusNoData = 4;  // the car gave no answer ("NO DATA")

enum class FaultKind {
    silence,      // the byte at byteIndex and everything after it are never sent
    refuse,       // value is sent at byteIndex instead, and nothing after it
    replaceByte,  // value is sent at byteIndex instead; the rest follows as usual
    shortFrame,   // command 2: the length byte says value and only that many frame bytes come
    delayByte,    // the byte at byteIndex comes delayUs after the byte before it (or after
                  // the PC's last byte, for the first byte of an answer)
    hangUp,       // the line drops just before the byte at byteIndex
};

struct Fault {
    FaultKind kind = FaultKind::silence;
    std::size_t byteIndex = 0;
    std::uint8_t value = 0;
    std::uint32_t delayUs = 0;
    // Which answer: 1 is the answer to the next command, 2 the one after, ...;
    // 0 is every answer from now on.
    std::size_t command = 1;
};

// What a box does when the car does not answer a request (a PID or mode it lacks, no car).
enum class NoAnswer {
    refuse,  // status statusNoData, no frame: what a real box does
    silent,  // nothing after the acknowledge
};

struct BoxOptions {
    std::uint32_t bytePeriodUs = 1042;  // 10 bits at 9600 baud; 0: bytes take no time
    std::uint32_t reactionUs = 2000;    // from a command byte to the box's first answer byte
    NoAnswer noAnswer = NoAnswer::refuse;
    // A slow box: the acknowledge and the status of a request, and the status of commands
    // 4 to 6, come this much later (the presence answer stays prompt, as a ping needs it).
    std::uint32_t slowAnswerUs = 0;
    // The box assembles answers of several bus frames; false: it passes the first frame only.
    bool wholeAnswers = true;
};

// A byte on the line to the PC and the moment it arrives there.
struct WireByte {
    std::int64_t atUs;
    std::uint8_t value;
};

// Puts an answer to a PC byte sent at nowUs on the line. The line carries one byte at a
// time, so the answer queues behind bytes still going out, a byte period apart at least.
// Returns when the last byte on the line arrives (nowUs when the line is empty): the moment
// the line drops when the answer ends in a hang-up.
std::int64_t putOnLine(const Answer& answer, std::int64_t nowUs, std::uint32_t bytePeriodUs,
                       std::deque<WireByte>& line);

class BoxCore : public InterfaceCore {
public:
    explicit BoxCore(Vehicle vehicle, BoxOptions options = {});

    // A byte from the PC reached the box at time nowUs (microseconds of the clock the
    // vehicle's readings run on). Returns what the box sends back for it.
    Answer receive(std::uint8_t b, std::int64_t nowUs) override;
    // The box listens at 9600 baud only.
    std::uint32_t baud() const override { return 9600; }
    std::uint32_t bytePeriodUs() const override { return options_.bytePeriodUs; }

    void armFault(const Fault& fault);
    void clearFaults();

    Vehicle& vehicle() override { return vehicle_; }
    const Vehicle& vehicle() const override { return vehicle_; }
    BoxOptions& options() { return options_; }

    // OBD requests the box passed to the car, by (mode, PID); noPid for modes without one.
    std::size_t requestCount(std::uint8_t mode, std::uint8_t pid) const override;
    std::size_t commandCount() const { return commandsSeen_; }

private:
    enum class Stage { idle, wantMode, wantPid };

    Answer startCommand(std::uint8_t command);
    Answer finishRequest(std::uint8_t mode, std::uint8_t pid, std::int64_t nowUs);
    std::vector<std::uint8_t> identityBytes(std::uint8_t command) const;
    std::vector<std::uint8_t> carFrame(std::uint8_t mode, std::uint8_t pid, double ms);
    Answer applyFaults(std::vector<std::uint8_t> bytes, std::size_t firstIndex,
                       std::uint32_t firstGapUs);
    bool faultApplies(std::size_t commandNumber) const;

    Vehicle vehicle_;
    BoxOptions options_;
    Stage stage_ = Stage::idle;
    std::uint8_t mode_ = 0;
    std::size_t commandsSeen_ = 0;  // the command being answered is number commandsSeen_
    std::vector<std::pair<std::size_t, Fault>> faults_;  // (absolute command number or 0)
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::size_t> requests_;
};

}  // namespace sim
