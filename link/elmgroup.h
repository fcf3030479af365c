// A mode 1 answer to a request of several PIDs, as the engine sends it on CAN: the service
// byte, then each PID it answers followed by that PID's data bytes, in one message. Split by
// the byte counts the request was made with.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/currentdata.h"
#include "link/elmanswer.h"

struct GroupSplit {
    // False when the message cannot be cut into the PIDs asked for: a PID not asked for (or
    // asked for twice), a tail shorter than its PID's byte count, no mode 1 answer at all.
    bool splittable = false;
    // In the order of the request: value, or refused for a PID the answer does not hold.
    std::array<PidRead, maxPidsPerRequest> reads{};
};

// `frame` is the engine's answer in the box's frame layout (identifier, the length or PCI
// byte, service byte, data), as readElmAnswer gives it; the length byte bounds the message,
// so the filler bytes of a single frame are not read as data.
GroupSplit splitGroupedAnswer(std::span<const std::uint8_t> frame, ElmFamily family,
                              std::span<const PidAsk> asks);
