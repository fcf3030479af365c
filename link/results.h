// What an interface read on the line for one of the link's operations. The interfaces hand
// these to the link, which alone keeps the results the screens read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// The longest frame the link keeps: a length byte's worth.
inline constexpr std::size_t maxFrameBytes = 255;

// The PID argument of a request that names none (modes 3 and 4).
inline constexpr std::uint8_t noPid = 255;

// The presence check: did the interface answer?
struct PingRead {
    bool timedOut = false;
    // The last status byte that came, when the interface sends one.
    std::optional<std::uint8_t> lastReply;
};

// The identity: each part that was read to its end; the protocol word only when the whole
// identity was.
struct IdentityRead {
    bool timedOut = false;
    std::optional<std::uint8_t> lastReply;
    std::optional<std::uint16_t> firmwareVersion;
    std::optional<double> chipNumber;
    std::optional<std::uint16_t> protocolMask;
};

enum class RequestOutcome {
    frame,     // a whole frame came (whether it answers the request is the link's to judge)
    refused,   // the interface or the car said no: the line works, nothing to keep
    timedOut,  // no (whole) answer in time
};

// One OBD request's answer in the box's frame layout.
struct RequestRead {
    RequestOutcome outcome = RequestOutcome::timedOut;
    // The frame's bytes: all of it for RequestOutcome::frame; for a frame cut off by a
    // time-out, the bytes that came before the cut.
    std::array<std::uint8_t, maxFrameBytes> frame{};
    std::size_t length = 0;
    // The last acknowledge, status or length byte that came.
    std::optional<std::uint8_t> lastReply;
};
