// The one-byte command protocol of the interface box.
#include "link/boxcommands.h"

#include <cstddef>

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

}  // namespace

// The presence command in the frame every identity command uses; only the time-out of its
// status byte is shorter.
PingRead BoxCommands::pingBox() {
    PingRead r;
    identityWord(cmdPresence, 100, r.lastReply);
    r.timedOut = port_.timedOut();
    return r;
}

bool BoxCommands::readReplyByte(std::uint16_t timeoutMs, std::optional<std::uint8_t>& lastReply) {
    const std::uint8_t b = port_.readByte(timeoutMs);
    if (port_.timedOut()) return false;
    lastReply = b;
    return true;
}

BoxCommands::IdentityWord BoxCommands::identityWord(std::uint8_t command,
                                                    std::uint16_t statusTimeoutMs,
                                                    std::optional<std::uint8_t>& lastReply) {
    port_.purgePort();
    port_.writeByte(command);
    if (!readReplyByte(statusTimeoutMs, lastReply)) return {};
    const std::uint8_t high = port_.readByte(50);
    if (port_.timedOut()) return {};
    const std::uint8_t low = port_.readByte(50);
    if (port_.timedOut()) return {.word = std::nullopt, .loneHigh = high};
    return {.word = static_cast<std::uint16_t>(high * 256 + low), .loneHigh = std::nullopt};
}

// An identity that ends before the protocol word counts as no vehicle protocol.
IdentityRead BoxCommands::readBoxIdentity() {
    IdentityRead r;
    const auto ended = [&]() -> IdentityRead {
        r.timedOut = port_.timedOut();
        return r;
    };
    if (!identityWord(cmdPresence, 1000, r.lastReply).word) return ended();

    const IdentityWord firmware = identityWord(cmdFirmware, 500, r.lastReply);
    if (!firmware.word) return ended();
    r.firmwareVersion = *firmware.word;

    const IdentityWord chip = identityWord(cmdChip, 500, r.lastReply);
    if (chip.word)
        r.chipNumber = *chip.word;
    else if (chip.loneHigh == oldChipByte)
        r.chipNumber = oldChipNumber;
    else
        return ended();

    const IdentityWord protocol = identityWord(cmdProtocol, 500, r.lastReply);
    if (!protocol.word) return ended();
    r.protocolMask = *protocol.word;
    return ended();
}

// The frame comes as the box sent it, header and all; whether it answers this request is
// the link's to judge, in every family alike.
RequestRead BoxCommands::obdRequest(std::uint8_t mode, std::uint8_t pid, std::uint16_t) {
    RequestRead r;
    const auto ended = [&]() -> RequestRead {
        r.outcome = port_.timedOut() ? RequestOutcome::timedOut : RequestOutcome::refused;
        return r;
    };
    port_.purgePort();
    port_.writeByte(cmdObdRequest);
    if (!readReplyByte(500, r.lastReply) || r.lastReply != requestAccepted) return ended();

    port_.writeByte(mode);
    if (pid != noPid) port_.writeByte(pid);
    if (!readReplyByte(500, r.lastReply) || r.lastReply != frameFollows) return ended();
    if (!readReplyByte(100, r.lastReply) || r.lastReply == 0) return ended();

    const std::size_t length = *r.lastReply;
    for (; r.length < length; ++r.length) {
        const std::uint8_t b = port_.readByte(50);
        if (port_.timedOut()) return ended();  // a cut frame: the bytes that came are kept
        r.frame[r.length] = b;
    }
    r.outcome = RequestOutcome::frame;
    return r;
}
