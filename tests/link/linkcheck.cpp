// eobd-linkcheck: the real serial port and the box commands against an interface box on a
// COM port (the simulated one of eobd-boxsim, which reports chip 2600 and firmware 1.06).
// Plain C++, no test framework, so the same checks run on Linux and, built for Windows,
// under Wine, where COM<n> is the Wine prefix's link to the simulator's pseudo-terminal.
//
//   eobd-linkcheck PORT PROTOCOL STANDARD ABSENT
//     PORT      1..8: the box is on COM<PORT>
//     PROTOCOL  the protocol word the box reports (1: ISO 9141-2, 128: 11-bit CAN, ...)
//     STANDARD  the car's answer to mode 1 PID 1C, the OBD standard it follows
//     ABSENT    1..8: a COM port that does not exist
//   eobd-linkcheck --every-byte PORT PROTOCOL
//     the line-check car (eobd-boxsim --vehicle bytes) on COM<PORT>: every byte value as
//     frame data; the port is left at 115200 baud for the caller to read back
//   eobd-linkcheck --not-a-port PORT
//     COM<PORT> leads to something that is no serial device (a regular file): "no port",
//     and nothing is written to it
// Prints one line per check; the exit status is 0 only when all passed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "link/Unit3.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t boxFirmware = 106;
constexpr double boxChip = 2600;
constexpr std::uint8_t pidObdStandard = 0x1C;
constexpr std::uint8_t presenceCommand = 3;

int failures = 0;

void check(const std::string& what, bool passed) {
    std::printf("%s: %s\n", passed ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!passed) ++failures;
}

long msSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The bytes a frame of the protocol family carries ahead of the service byte: the header
// as it came off the vehicle bus (for CAN the identifier and the length byte).
std::vector<std::uint8_t> frameHeader(std::uint16_t protocol) {
    if (protocol >= 256) return {0x18, 0xDA, 0xF1, 0x10};
    if (protocol >= 64) return {0x07, 0xE8};
    if (protocol >= 16) return {0x41, 0x6B, 0x10};
    if (protocol >= 4) return {};  // KWP2000: the first byte carries the length; not checked
    return {0x48, 0x6B, 0x10};
}

void checkIdentity(BoxLink& link, std::uint16_t protocol) {
    link.pingBox();
    check("the box answers the presence command", !link.timedOut());
    const std::uint16_t found = link.readBoxIdentity();
    check("identity: protocol word " + std::to_string(found), found == protocol);
    check("identity: firmware version " + std::to_string(link.firmwareVersion),
          link.firmwareVersion == boxFirmware);
    check("identity: chip number " + std::to_string(static_cast<long>(link.chipNumber)),
          link.chipNumber == boxChip);
}

void checkModeOneFrame(BoxLink& link, std::uint16_t protocol, int standard) {
    const bool complete = link.obdRequest(1, pidObdStandard);
    check("mode 1 PID 1C: a complete frame", complete && !link.timedOut());
    const std::vector<std::uint8_t> header = frameHeader(protocol);
    bool headerMatches = true;
    for (std::size_t i = 0; i < header.size(); ++i)
        headerMatches = headerMatches && link.rxBuffer[i] == header[i];
    check("mode 1 PID 1C: the frame header of the protocol", headerMatches);
    // The service and the PID come just ahead of A, wherever the protocol puts A.
    const std::size_t a = protocol >= 256 ? 7 : 5;
    check("mode 1 PID 1C: service 41 and the PID ahead of A",
          link.rxBuffer[a - 2] == 0x41 && link.rxBuffer[a - 1] == pidObdStandard);
    check("mode 1 PID 1C: A is the OBD standard " + std::to_string(link.replyData[reply::A]),
          link.replyData[reply::A] == standard);
}

void checkReadTimeOut(BytePort& port) {
    for (const std::uint16_t timeout : {50, 200}) {
        port.purgePort();
        const Clock::time_point start = Clock::now();
        const std::uint8_t b = port.readByte(timeout);
        const long took = msSince(start);
        check("no byte: read of " + std::to_string(timeout) + " ms times out after " +
                  std::to_string(took) + " ms",
              port.timedOut() && b == 0 && took >= timeout - 5 && took <= timeout + 250);
    }
}

// A presence answer left unread is what a stale answer looks like to the next command.
void checkPurge(BytePort& port) {
    port.purgePort();
    port.writeByte(presenceCommand);
    pause(150);
    const Clock::time_point start = Clock::now();
    const std::uint8_t first = port.readByte(500);
    check("without a purge the waiting answer is read at once",
          !port.timedOut() && first == presenceCommand && msSince(start) < 100);
    port.purgePort();
    port.writeByte(presenceCommand);
    pause(150);
    port.purgePort();
    port.readByte(50);
    check("a purge drops the answer that was waiting", port.timedOut());
}

// The box port is open; the absent one is opened in its place, then the box port again.
void checkOpenAndClose(SerialPort& port, std::vector<std::string>& shown, int boxPort,
                       int absentPort) {
    port.openPort(static_cast<std::uint8_t>(absentPort - 1));
    check("an absent COM" + std::to_string(absentPort) + " shows \"no port\" once",
          shown.size() == 1 && shown[0] == "no port");
    check("an absent port is not healthy", !port.portHealthy());
    const Clock::time_point start = Clock::now();
    port.readByte(500);
    check("without a port a read times out at once", port.timedOut() && msSince(start) < 100);
    // The open of the absent port closed the box port first: opening it again must succeed
    // although the open is exclusive.
    shown.clear();
    port.openPort(static_cast<std::uint8_t>(boxPort - 1));
    BoxLink link(port);
    link.pingBox();
    check("the box port opens again after the other open", shown.empty() && !link.timedOut());
    port.reopenPort(static_cast<std::uint8_t>(absentPort - 1));
    check("reopening an absent port shows no message", shown.empty() && !port.portHealthy());
    port.reopenPort(static_cast<std::uint8_t>(boxPort - 1));
    link.pingBox();
    check("reopen brings the box port back",
          shown.empty() && port.portHealthy() && !link.timedOut());
    port.closePort();
    port.readByte(50);
    check("after the close a read times out", port.timedOut());
}

// Each speed an interface listens at is taken (the port reads each back from the driver),
// any other is refused, and back at 9600 the box answers again.
void checkSpeeds(SerialPort& port, BoxLink& link) {
    for (const std::uint32_t baud : {38400, 9600, 115200, 57600, 230400, 500000, 19200})
        check("the line takes " + std::to_string(baud) + " baud", port.setSpeed(baud));
    for (const std::uint32_t baud : {0, 1200, 12345, 1000000})
        check("the line refuses " + std::to_string(baud) + " baud", !port.setSpeed(baud));
    const bool back = port.setSpeed(9600);
    link.pingBox();
    check("back at 9600 baud the box answers", back && !link.timedOut());
}

// The line-check car: mode 1 PIDs 03..1F and 21..37, the i-th answering the bytes 5i to
// 5i + 4 (past 0xFF from 0 again). A byte the line drops or changes (XON/XOFF taking 0x11
// and 0x13, CR to LF, the eighth bit stripped) shows as a frame that is short or wrong.
void checkEveryByte(BoxLink& link, std::uint16_t protocol) {
    check("identity: protocol word", link.readBoxIdentity() == protocol);
    std::vector<bool> seen(256, false);
    int next = 0;
    for (int pid = 0x03; pid <= 0x37; ++pid) {
        if (pid == 0x20) continue;
        const bool complete = link.obdRequest(1, static_cast<std::uint8_t>(pid));
        bool right = complete && !link.timedOut();
        for (std::size_t i = 0; i < 5; ++i) right = right && link.replyData[i] == (next + i) % 256;
        if (!right) {
            char got[80];
            const auto& r = link.rxBuffer;
            std::snprintf(got, sizeof got, "%s; rxBuffer %02X %02X %02X %02X %02X %02X %02X %02X",
                          complete          ? "a frame"
                          : link.timedOut() ? "a time-out"
                                            : "a refusal",
                          r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
            check("mode 1 PID " + std::to_string(pid) + ": its five bytes (got " + got + " ...)",
                  false);
            return;  // one loss stops a tty's output for good: the rest tells nothing new
        }
        for (std::size_t i = 0; i < 5; ++i) seen[link.replyData[i]] = true;
        next += 5;
    }
    check("every byte value 00..FF came as frame data",
          std::count(seen.begin(), seen.end(), true) == 256);
}

// COM<n> that is a file: no serial device, so no line; the file gets none of the box's bytes.
void checkNotAPort(int notAPort) {
    std::vector<std::string> shown;
    SerialPort port([&shown](const std::string& text) { shown.push_back(text); });
    port.openPort(static_cast<std::uint8_t>(notAPort - 1));
    check("COM" + std::to_string(notAPort) + ", a file, shows \"no port\" once",
          shown.size() == 1 && shown[0] == "no port");
    check("a file is not a healthy port", !port.portHealthy());
    BoxLink link(port);
    const Clock::time_point start = Clock::now();
    link.pingBox();
    check("a command to a file times out at once", link.timedOut() && msSince(start) < 100);
    check("a file takes no speed", !port.setSpeed(9600));
    port.reopenPort(static_cast<std::uint8_t>(notAPort - 1));
    check("reopening the file shows no message", shown.size() == 1 && !port.portHealthy());
}

bool portNumber(const char* text, int& out) {
    const std::string s = text;
    if (s.size() != 1 || s[0] < '1' || s[0] > '8') return false;
    out = s[0] - '0';
    return true;
}

}  // namespace

int finish() {
    std::printf("%s\n", failures == 0 ? "all passed" : "some checks FAILED");
    return failures == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: eobd-linkcheck PORT PROTOCOL STANDARD ABSENT\n"
                 "       eobd-linkcheck --every-byte PORT PROTOCOL\n"
                 "       eobd-linkcheck --not-a-port PORT\n");
    return 2;
}

int main(int argc, char** argv) {
    int boxPort = 0;
    int absentPort = 0;
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--not-a-port") {
        if (argc != 3 || !portNumber(argv[2], boxPort)) return usage();
        checkNotAPort(boxPort);
        return finish();
    }
    if (first == "--every-byte") {
        if (argc != 4 || !portNumber(argv[2], boxPort)) return usage();
        SerialPort port(nullptr);
        port.openPort(static_cast<std::uint8_t>(boxPort - 1));
        BoxLink link(port);
        checkEveryByte(link, static_cast<std::uint16_t>(std::strtoul(argv[3], nullptr, 10)));
        check("the line takes 115200 baud to be read back", port.setSpeed(115200));
        return finish();
    }
    if (argc != 5 || !portNumber(argv[1], boxPort) || !portNumber(argv[4], absentPort))
        return usage();
    const auto protocol = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10));
    const int standard = std::atoi(argv[3]);

    std::vector<std::string> shown;
    SerialPort port([&shown](const std::string& text) { shown.push_back(text); });
    port.openPort(static_cast<std::uint8_t>(boxPort - 1));
    check("COM" + std::to_string(boxPort) + " opens without a message",
          shown.empty() && port.portHealthy());
    BoxLink link(port);
    checkIdentity(link, protocol);
    checkModeOneFrame(link, protocol, standard);
    checkSpeeds(port, link);
    checkReadTimeOut(port);
    checkPurge(port);
    checkOpenAndClose(port, shown, boxPort, absentPort);
    return finish();
}
