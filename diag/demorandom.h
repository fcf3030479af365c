// The demo's source of readings: a small pseudo-random generator that is never seeded, so
// every run shows the same sequence, on every platform and standard library.
#pragma once

#include <cstdint>

class DemoRandom {
public:
    // The next 32 bits of the sequence (PCG32, XSH RR output).
    std::uint32_t next();
    // A whole number drawn uniformly from 0..n-1; n must be at least 1.
    std::uint32_t below(std::uint32_t n);

private:
    // Fixed start state and stream; the same in every run.
    std::uint64_t state_ = 0x853c49e6748fea9bULL;
    static constexpr std::uint64_t increment_ = 0xda3e39cb94b95bdbULL;
};
