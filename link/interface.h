// One kind of interface on the port: the box with its one-byte commands, or an ELM327
// adapter with its text commands. Each speaks its own commands for the link's three
// operations and fills the same results of the link (BoxLink), so the screens never know
// which one is there.
#pragma once

#include <cstdint>

class LinkInterface {
public:
    virtual ~LinkInterface() = default;

    virtual void pingBox() = 0;
    virtual std::uint16_t readBoxIdentity() = 0;
    virtual bool obdRequest(std::uint8_t mode, std::uint8_t pid) = 0;
    // True when the last operation got no answer in time.
    virtual bool timedOut() const = 0;
};
