// One kind of interface on the port: the box with its one-byte commands, or an ELM327
// adapter with its text commands. Each speaks its own commands for the link's three
// operations and returns what it read; the link (BoxLink) keeps the results, so the screens
// never know which one is there.
#pragma once

#include <cstdint>

#include "link/results.h"

class LinkInterface {
public:
    virtual ~LinkInterface() = default;

    virtual PingRead pingBox() = 0;
    virtual IdentityRead readBoxIdentity() = 0;
    // protocolMask: the vehicle protocol the link knows, which sets the frame layout.
    virtual RequestRead obdRequest(std::uint8_t mode, std::uint8_t pid,
                                   std::uint16_t protocolMask) = 0;
};
