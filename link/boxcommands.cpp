// The one-byte command protocol of the interface box, and the link handing its operations to
// the interface on the port.
#include "link/boxcommands.h"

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

// The link's operations go to the interface on the port: the box until an ELM327 adapter
// has been found there.
void BoxLink::pingBox() {
    searchFailed_ = false;
    active_->pingBox();
}

std::uint16_t BoxLink::readBoxIdentity() {
    searchFailed_ = false;
    return active_->readBoxIdentity();
}

bool BoxLink::obdRequest(std::uint8_t mode, std::uint8_t pid) {
    searchFailed_ = false;
    return active_->obdRequest(mode, pid);
}

bool BoxLink::findElm327() {
    searchFailed_ = !elm_.find();
    if (!searchFailed_) active_ = &elm_;
    return !searchFailed_;
}

void BoxLink::reopenPort(std::uint8_t index) {
    port_.reopenPort(index);
    elm_.forget();
    active_ = &box_;
    searchFailed_ = false;
}

bool BoxLink::takeFrame(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength) {
    if (!answersRequest(mode, pid, frameLength)) return false;  // another request's frame, or noise
    return copyReplyData(frameLength);
}

// The presence command in the frame every identity command uses; only the time-out of its
// status byte is shorter.
void BoxCommands::pingBox() {
    identityWord(cmdPresence, 100);
}

bool BoxCommands::readReplyByte(std::uint16_t timeoutMs) {
    const std::uint8_t b = port_.readByte(timeoutMs);
    if (port_.timedOut()) return false;
    link_.lastReply = b;
    return true;
}

BoxCommands::IdentityWord BoxCommands::identityWord(std::uint8_t command,
                                                    std::uint16_t statusTimeoutMs) {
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
std::uint16_t BoxCommands::readBoxIdentity() {
    if (!identityWord(cmdPresence, 1000).word) return 0;

    const IdentityWord firmware = identityWord(cmdFirmware, 500);
    if (!firmware.word) return 0;
    link_.firmwareVersion = *firmware.word;

    const IdentityWord chip = identityWord(cmdChip, 500);
    if (chip.word)
        link_.chipNumber = *chip.word;
    else if (chip.loneHigh == oldChipByte)
        link_.chipNumber = oldChipNumber;
    else
        return 0;

    const IdentityWord protocol = identityWord(cmdProtocol, 500);
    if (!protocol.word) return 0;
    link_.protocolMask = *protocol.word;
    return link_.protocolMask;
}

bool BoxCommands::obdRequest(std::uint8_t mode, std::uint8_t pid) {
    port_.purgePort();
    port_.writeByte(cmdObdRequest);
    if (!readReplyByte(500) || link_.lastReply != requestAccepted) return false;

    port_.writeByte(mode);
    if (pid != noPid) port_.writeByte(pid);
    if (!readReplyByte(500) || link_.lastReply != frameFollows) return false;
    if (!readReplyByte(100) || link_.lastReply == 0) return false;

    const std::size_t length = link_.lastReply;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = port_.readByte(50);
        if (port_.timedOut()) return false;  // a cut frame: older bytes stay after the new
        link_.rxBuffer[i] = b;
    }
    return link_.takeFrame(mode, pid, length);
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
