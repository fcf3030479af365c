// The link: its operations handed to the interface on the port, and the results kept.
#include <algorithm>
#include <cstddef>

#include "link/Unit3.h"

namespace {

// A positive answer carries the request's mode plus 0x40 as its service byte.
constexpr std::uint8_t positiveAnswer = 0x40;

// Modes 1 and 2 echo the PID of the request just ahead of A.
bool echoesPid(std::uint8_t mode) {
    return mode == 1 || mode == 2;
}

}  // namespace

// Data byte A sits after the frame's header: 5 bytes of it, 7 on 29-bit CAN. The first frame
// of a longer CAN answer, passed on alone as it came, has a PCI of two bytes: A one later.
std::size_t BoxLink::firstDataIndex(std::size_t frameLength) const {
    const std::size_t first = isCan29() ? 7 : 5;
    const std::size_t pci = first - 3;
    const bool firstFrameAlone = isCan() && frameLength > pci + 1 && rxBuffer[pci] >> 4 == 1 &&
                                 frameLength < pci + 1 + rxBuffer[pci];
    return firstFrameAlone ? first + 1 : first;
}

// The link's operations go to the interface on the port: the box until an ELM327 adapter
// has been found there.
void BoxLink::pingBox() {
    const PingRead r = active_->pingBox();
    timedOut_ = r.timedOut;
    if (r.lastReply) lastReply = *r.lastReply;
}

std::uint16_t BoxLink::readBoxIdentity() {
    const IdentityRead r = active_->readBoxIdentity();
    timedOut_ = r.timedOut;
    if (r.lastReply) lastReply = *r.lastReply;
    if (r.firmwareVersion) firmwareVersion = *r.firmwareVersion;
    if (r.chipNumber) chipNumber = *r.chipNumber;
    if (!r.protocolMask) return 0;
    protocolMask = *r.protocolMask;
    return protocolMask;
}

bool BoxLink::obdRequest(std::uint8_t mode, std::uint8_t pid) {
    const RequestRead r = active_->obdRequest(mode, pid, protocolMask);
    timedOut_ = r.outcome == RequestOutcome::timedOut;
    if (r.lastReply) lastReply = *r.lastReply;
    // A cut frame's bytes stand in front of what earlier frames left.
    std::copy_n(r.frame.begin(), std::min(r.length, rxBuffer.size()), rxBuffer.begin());
    frameLength = r.outcome == RequestOutcome::frame ? std::min(r.length, rxBuffer.size()) : 0;
    return r.outcome == RequestOutcome::frame && takeFrame(mode, pid, r.length);
}

bool BoxLink::findElm327() {
    searching_ = true;
    const bool found = elm_.find();
    searching_ = false;
    if (found) active_ = &elm_;
    timedOut_ = !found;
    return found;
}

void BoxLink::interruptAdapter() {
    if (isElm327()) elm_.interrupt();
}

void BoxLink::reopenPort(std::uint8_t index) {
    port_.reopenPort(index);
    elm_.forget();
    active_ = &box_;
    timedOut_ = port_.timedOut();
}

bool BoxLink::takeFrame(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength) {
    if (!answersRequest(mode, pid, frameLength)) return false;  // another request's frame, or noise
    return copyReplyData(frameLength);
}

// In every protocol family the service byte stands two ahead of A and, for a request by
// PID, the echoed PID just ahead of it. A frame that names another service or PID (a late
// answer to an earlier request, a negative answer, bytes garbled on the line) carries none
// of this request's data. A frame too short to reach a checked byte is left to the length
// rule: it brings no data either way, and a clear's bare positive answer ends before A.
bool BoxLink::answersRequest(std::uint8_t mode, std::uint8_t pid, std::size_t frameLength) const {
    const std::size_t first = firstDataIndex(frameLength);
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
    const std::size_t first = firstDataIndex(frameLength);
    if (frameLength <= first) return false;
    for (std::size_t i = 0; i < replyData.size(); ++i) replyData[i] = rxBuffer[first + i];
    dataLength = std::min(frameLength - first, replyData.size());
    return true;
}
