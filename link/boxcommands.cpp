// The one-byte command protocol of the interface box.
#include <algorithm>
#include <cstddef>

#include "link/Unit3.h"

namespace {

enum : std::uint8_t {
    cmdObdRequest = 2,
    cmdPresence = 3,
    cmdFirmware = 4,
    cmdProtocol = 5,
    cmdChip = 6,
};

constexpr std::uint8_t requestAccepted = 6;
constexpr std::uint8_t frameFollows = 2;

// An older interface chip answers the chip-number command with the lone byte 6.
constexpr std::uint8_t oldChipByte = 6;
constexpr double oldChipNumber = 2000;

// Data byte A sits after the frame's header: 5 bytes of it, 7 on 29-bit CAN.
std::size_t firstDataIndex(const BoxLink& link) {
    return link.isCan29() ? 7 : 5;
}

// A positive answer carries the request's mode plus 0x40 as its service byte.
constexpr std::uint8_t positiveAnswer = 0x40;

// Modes 1 and 2 echo the PID of the request just ahead of A.
bool echoesPid(std::uint8_t mode) {
    return mode == 1 || mode == 2;
}

}  // namespace

// The presence command in the frame every identity command uses; only the time-out of its
// status byte is shorter.
void BoxLink::pingBox() {
    identityWord(cmdPresence, 100);
}

bool BoxLink::readReplyByte(std::uint16_t timeoutMs) {
    const std::uint8_t b = port_.readByte(timeoutMs);
    if (port_.timedOut()) return false;
    lastReply = b;
    return true;
}

BoxLink::IdentityWord BoxLink::identityWord(std::uint8_t command, std::uint16_t statusTimeoutMs) {
    port_.purgePort();
    port_.writeByte(command);
    if (!readReplyByte(statusTimeoutMs)) return {};
    const std::uint8_t high = port_.readByte(50);
    if (port_.timedOut()) return {};
    const std::uint8_t low = port_.readByte(50);
    if (port_.timedOut()) return {.word = std::nullopt, .loneHigh = high};
    return {.word = static_cast<std::uint16_t>(high * 256 + low), .loneHigh = std::nullopt};
}

// An identity that ends before the protocol word counts as no vehicle protocol: 0.
std::uint16_t BoxLink::readBoxIdentity() {
    if (!identityWord(cmdPresence, 1000).word) return 0;

    const IdentityWord firmware = identityWord(cmdFirmware, 500);
    if (!firmware.word) return 0;
    firmwareVersion = *firmware.word;

    const IdentityWord chip = identityWord(cmdChip, 500);
    if (chip.word)
        chipNumber = *chip.word;
    else if (chip.loneHigh == oldChipByte)
        chipNumber = oldChipNumber;
    else
        return 0;

    const IdentityWord protocol = identityWord(cmdProtocol, 500);
    if (!protocol.word) return 0;
    protocolMask = *protocol.word;
    return protocolMask;
}

bool BoxLink::obdRequest(std::uint8_t mode, std::uint8_t pid) {
    port_.purgePort();
    port_.writeByte(cmdObdRequest);
    if (!readReplyByte(500) || lastReply != requestAccepted) return false;

    port_.writeByte(mode);
    if (pid != noPid) port_.writeByte(pid);
    if (!readReplyByte(500) || lastReply != frameFollows) return false;
    if (!readReplyByte(100) || lastReply == 0) return false;

    const std::size_t length = lastReply;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = port_.readByte(50);
        if (port_.timedOut()) return false;  // a cut frame: older bytes stay after the new
        rxBuffer[i] = b;
    }
    if (!answersRequest(mode, pid, length)) return false;  // another request's frame, or noise
    return copyReplyData(length);
}

// In every protocol family the service byte stands two ahead of A and, for a request by
// PID, the echoed PID just ahead of it. A frame that names another service or PID (a late
// answer to an earlier request, a negative answer, bytes garbled on the line) carries none
// of this request's data. A frame too short to reach a checked byte is left to the length
// rule: it brings no data either way, and a clear's bare positive answer ends before A.
bool BoxLink::answersRequest(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength) const {
    const std::size_t first = firstDataIndex(*this);
    const std::size_t service = first - 2;
    if (frameLength > service &&
        rxBuffer[service] != static_cast<std::uint8_t>(mode + positiveAnswer))
        return false;
    const std::size_t echoedPid = first - 1;
    if (echoesPid(mode) && pid != noPid && frameLength > echoedPid && rxBuffer[echoedPid] != pid)
        return false;
    return true;
}

// Copies A..F from the frame. A frame that ends before A has no data and changes nothing;
// one that ends before F leaves the last of A..F as earlier frames left rxBuffer.
bool BoxLink::copyReplyData(std::size_t frameLength) {
    const std::size_t first = firstDataIndex(*this);
    if (frameLength <= first) return false;
    for (std::size_t i = 0; i < replyData.size(); ++i) replyData[i] = rxBuffer[first + i];
    dataLength = std::min(frameLength - first, replyData.size());
    return true;
}
