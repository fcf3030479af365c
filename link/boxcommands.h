// The box's one-byte command protocol behind the link's operations.
#pragma once

#include <cstdint>
#include <optional>

#include "link/byteport.h"
#include "link/interface.h"

class BoxCommands final : public LinkInterface {
public:
    explicit BoxCommands(BytePort& port) : port_(port) {}

    PingRead pingBox() override;
    IdentityRead readBoxIdentity() override;
    RequestRead obdRequest(std::uint8_t mode, std::uint8_t pid,
                           std::uint16_t protocolMask) override;

private:
    // How far one identity command got: the word H * 256 + L when both bytes came, or the
    // high byte alone when the low byte did not.
    struct IdentityWord {
        std::optional<std::uint16_t> word;
        std::optional<std::uint8_t> loneHigh;
    };

    // Reads one answer byte; a byte that came is kept in lastReply. False on a time-out,
    // which leaves lastReply as it was.
    bool readReplyByte(std::uint16_t timeoutMs, std::optional<std::uint8_t>& lastReply);
    IdentityWord identityWord(std::uint8_t command, std::uint16_t statusTimeoutMs,
                              std::optional<std::uint8_t>& lastReply);

    BytePort& port_;
};
