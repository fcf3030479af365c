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
// Prints one line per check; the exit status is 0 only when all passed.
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

bool portNumber(const char* text, int& out) {
    const std::string s = text;
    if (s.size() != 1 || s[0] < '1' || s[0] > '8') return false;
    out = s[0] - '0';
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int boxPort = 0;
    int absentPort = 0;
    if (argc != 5 || !portNumber(argv[1], boxPort) || !portNumber(argv[4], absentPort)) {
        std::fprintf(stderr, "usage: eobd-linkcheck PORT PROTOCOL STANDARD ABSENT\n");
        return 2;
    }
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
    checkReadTimeOut(port);
    checkPurge(port);
    checkOpenAndClose(port, shown, boxPort, absentPort);
    std::printf("%s\n", failures == 0 ? "all passed" : "some checks FAILED");
    return failures == 0 ? 0 : 1;
}
