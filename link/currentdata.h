// Asking for the current data (mode 1) of several PIDs in one go, as a pass of live data
// does: what is asked for each PID, and what came of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// A PID and the count of data bytes it answers with (SAE J1979), which tells where the next
// PID's answer begins when several come in one message.
struct PidAsk {
    std::uint8_t pid = 0;
    std::uint8_t bytes = 1;
};

enum class PidOutcome {
    notAsked,  // a time-out before it ended the asking
    value,     // its data came
    refused,   // the car did not answer it
    timedOut,  // no answer came in time: the asking stopped here
};

struct PidRead {
    PidOutcome outcome = PidOutcome::notAsked;
    std::array<std::uint8_t, 6> data{};  // A, B, ...
    std::size_t length = 0;              // data bytes that came, at most six
};

// Told that the first n reads of a pass are known.
using ReadsDone = std::function<void(std::size_t n)>;

// The most PIDs one mode 1 request may carry (SAE J1979, on CAN only).
inline constexpr std::size_t maxPidsPerRequest = 6;
