// An ELM327 OBD adapter as a byte machine: command lines of text from the PC in, timed text
// back out, over the same simulated car as the interface box.
//
// The adapter's side of the line:
//   - Lines end with a carriage return (CR, then LF when linefeeds are on). Spaces and the
//     case of letters are ignored; an empty line repeats the last command.
//   - Every answer ends with an empty line and the prompt '>'. With echo on (after a reset)
//     each byte the PC sends comes back as it arrives.
//   - "AT..." lines set the adapter up; anything else is an OBD request in hex digits, from
//     the mode on (01 0C, 02 0C 00, 03, 04), optionally followed by one more digit, the
//     number of answers to wait for (chip v1.3 and later).
//   - Answers: one line per frame the car sends. Headers off: the message from the service
//     byte on. Headers on, the frame as the bus carries it:
//       ISO 9141-2  48 6B 10 41 0D 32 43      (header, message, checksum)
//       KWP2000     83 F1 10 41 0D 32 04
//       J1850       48 6B 10 41 0D 32 BA      (41 6B 10 ... on PWM; CRC-8 last)
//       CAN 11-bit  7E8 03 41 0D 32 00 00 00 00   (identifier, PCI byte, eight data bytes)
//       CAN 29-bit  18 DA F1 10 03 41 0D 32 00 00 00 00
//     A CAN message longer than seven bytes comes as a first frame (PCI 10, the length) and
//     consecutive frames (PCI 21, 22, ...), padded with the car's filler byte; with headers
//     off the adapter prints the length alone on a line, then "0: ", "1: ", ... per frame.
//   - Words instead of data: SEARCHING... (automatic protocol search, before the answer),
//     BUS INIT: ...OK / ...ERROR (K-line set up by hand), NO DATA, UNABLE TO CONNECT,
//     CAN ERROR, ? (a command it does not know), STOPPED (the PC sent a byte while a
//     request was still being answered: the rest of that answer is dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/interfacecore.h"
#include "sim/vehicle.h"

namespace sim {

struct ElmOptions {
    std::uint32_t baud = 38400;   // the rate the adapter listens at
    std::string version = "1.5";  // "ELM327 v1.5"; the answer count needs 1.3 or later
    bool secondEcu = false;       // a second control unit (the gearbox) answers too
    // Bytes at the line rate (10 bits each), the adapter's reaction, the bus and the car's
    // answer time, the protocol search and the wait for more answers; false: all at once.
    bool realTiming = true;
    // Linefeeds after a reset (a pin of the chip sets this on a real adapter).
    bool linefeeds = false;
    bool secondEcuFirst = false;  // the second control unit answers before the engine
    // Clones as they are met: the supply dips (an engine cranking) while the request after
    // this many OBD requests is answered, and the adapter restarts (0: never); headers
    // stay off though ATH1 answers OK.
    std::size_t resetAfterRequests = 0;
    bool headersStayOff = false;
    // The link's own delay, as over Bluetooth: every byte the adapter sends, its echo too,
    // reaches the PC this much later.
    std::uint32_t latencyUs = 0;
    // The automatic protocol search takes at least this long (an old car slow to wake on
    // its K-line, an adapter that tries each protocol again); 0: as long as the buses take.
    std::uint32_t searchUs = 0;
};

// Faults of the adapter, in the text it prints for one command line (after the echo of
// that line). byteIndex counts that text from 0.
enum class ElmFaultKind {
    silence,      // nothing from byteIndex on: no more text, no prompt
    late,         // the byte at byteIndex comes delayUs later than it would
    reset,        // the supply dips just before byteIndex: the chip restarts (delayUs, or
                  // half a second when 0) and prints its banner, all settings back to
                  // their defaults, as a brown-out does
    garbage,      // text is put in at byteIndex, then the answer goes on
    endlessLine,  // from byteIndex on, a stream of hex text with no line end and no prompt
    hangUp,       // the line drops just before byteIndex (a Bluetooth link that goes)
};

struct ElmFault {
    ElmFaultKind kind = ElmFaultKind::silence;
    std::size_t byteIndex = 0;
    std::uint32_t delayUs = 0;
    std::string text;  // garbage
    // Which command line: 1 is the next one, 2 the one after, ...; 0 every one from now on.
    std::size_t command = 1;
};

// The protocol numbers of the adapter (ATSP, ATDPN): 1 J1850 PWM, 2 J1850 VPW, 3 ISO 9141-2,
// 4 KWP slow init, 5 KWP fast init, 6 CAN 11/500, 7 CAN 29/500, 8 CAN 11/250, 9 CAN 29/250.
// The number of the car's protocol word (the box's), 0 for none.
int elmProtocolOf(std::uint16_t protocolMask);

class ElmCore : public InterfaceCore {
public:
    explicit ElmCore(Vehicle vehicle, ElmOptions options = {});

    Answer receive(std::uint8_t b, std::int64_t nowUs) override;
    std::uint32_t baud() const override { return options_.baud; }
    std::uint32_t bytePeriodUs() const override;
    Vehicle& vehicle() override { return vehicle_; }
    const Vehicle& vehicle() const override { return vehicle_; }
    std::size_t requestCount(std::uint8_t mode, std::uint8_t pid) const override;

    void armFault(const ElmFault& fault);
    void clearFaults() { faults_.clear(); }
    const ElmOptions& options() const { return options_; }

    // The settings as they stand, for tests.
    bool echo() const { return settings_.echo; }
    bool headers() const { return settings_.headers; }
    // The protocol found or set up on the bus, 0 while there is none.
    int connectedProtocol() const { return connected_; }
    std::size_t commandCount() const { return commandsSeen_; }

private:
    struct Settings {
        bool echo = true;
        bool linefeeds = false;
        bool spaces = true;
        bool headers = false;
        int adaptive = 1;        // AT0, AT1, AT2
        std::uint8_t st = 0x32;  // ATST: the longest wait for an answer, in 4 ms
    };
    // A frame from the car: when it reaches the adapter (from the end of the request line)
    // and the line the adapter prints for it.
    struct Frame {
        std::int64_t atUs;
        std::string line;
    };
    class Printer;

    Answer answer(std::uint8_t b, std::int64_t nowUs);
    void resetSettings();
    void command(const std::string& line, Printer& out);
    bool atCommand(const std::string& at, Printer& out);
    void obdRequest(const std::string& hex, Printer& out);
    std::int64_t connect(Printer& out);
    std::vector<Frame> framesFor(const std::vector<std::uint8_t>& request, std::int64_t sentUs);
    std::string busLine(const std::vector<std::uint8_t>& bytes) const;
    std::uint32_t answerWaitUs() const;
    std::uint32_t scaled(std::uint32_t us) const { return options_.realTiming ? us : 0; }
    Answer applyFaults(std::vector<TimedByte> text, std::size_t responseStart);
    std::string banner() const;
    std::string lineEnd() const { return settings_.linefeeds ? "\r\n" : "\r"; }

    Vehicle vehicle_;
    ElmOptions options_;
    Settings settings_;
    int protocolSet_ = 0;    // ATSP: 0 automatic, else the number to use
    bool automatic_ = true;  // search when the set protocol does not connect (SP 0, SP Ah)
    int connected_ = 0;
    std::string line_;  // the command line so far
    bool lineTooLong_ = false;
    std::string lastLine_;      // repeated by an empty line
    std::int64_t clockUs_ = 0;  // when the byte being answered came
    bool requestRunning_ = false;
    std::int64_t busyUntilUs_ = -1;  // an OBD request is answered until then
    std::size_t commandsSeen_ = 0;
    std::size_t obdRequests_ = 0;
    std::vector<std::pair<std::size_t, ElmFault>> faults_;  // (absolute command number or 0)
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::size_t> requests_;
};

}  // namespace sim
