// What sits at the far end of the PC's serial line: an interface box speaking one-byte
// commands, or an ELM327 adapter speaking text. Both are byte machines (bytes from the PC in,
// timed bytes back out) over the same simulated car, so the in-process SimulatedBox and
// eobd-boxsim's pseudo-terminal serve either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/vehicle.h"

namespace sim {

// One byte on its way to the PC: gapUs after the byte before it (for the first byte of an
// answer: after the PC byte that caused it), transmission included.
struct TimedByte {
    std::uint8_t value;
    std::uint32_t gapUs;
};

// A byte sent at one line rate and read at another: the receiver samples the wrong bits,
// so what it gets is not the byte sent, and no text (never the adapter's prompt).
constexpr std::uint8_t garbledAtOtherRate(std::uint8_t b) {
    return static_cast<std::uint8_t>(0x80 | (b ^ 0x55));
}

struct Answer {
    std::vector<TimedByte> bytes;
    bool hangUp = false;  // the line drops after the last of these bytes
    // The interface stopped what it was sending: bytes still on their way to the PC are
    // dropped before these go out.
    bool dropPending = false;
};

class InterfaceCore {
public:
    virtual ~InterfaceCore() = default;

    // A byte from the PC reached the interface at time nowUs (microseconds of the clock the
    // vehicle's readings run on). Returns what the interface sends back for it.
    virtual Answer receive(std::uint8_t b, std::int64_t nowUs) = 0;

    // The line speed the interface listens at. Bytes sent at any other speed are garbage to
    // it (and its bytes to the PC), so they never reach it.
    virtual std::uint32_t baud() const = 0;
    // How long one byte takes on the line (0: bytes take no time).
    virtual std::uint32_t bytePeriodUs() const = 0;

    virtual Vehicle& vehicle() = 0;
    virtual const Vehicle& vehicle() const = 0;

    // OBD requests passed to the car, by (mode, PID); noPid for modes without one.
    virtual std::size_t requestCount(std::uint8_t mode, std::uint8_t pid) const = 0;
};

}  // namespace sim
