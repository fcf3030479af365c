// A byte port for the link fuzzers: every read takes the next input byte; once the input has
// run out a read times out, and the port's clock moves by the read's whole time-out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/Unit3.h"

namespace fuzzsupport {

class ScriptedPort : public BytePort {
public:
    ScriptedPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void openPort(std::uint8_t) override {}
    bool setSpeed(std::uint32_t) override { return true; }
    void purgePort() override {}
    void writeByte(std::uint8_t) override {}
    std::uint8_t readByte(std::uint16_t timeoutMs) override {
        timedOut_ = next_ >= size_;
        if (timedOut_) {
            nowMs_ += timeoutMs;
            return 0;
        }
        return data_[next_++];
    }
    void closePort() override {}
    bool timedOut() const override { return timedOut_; }
    bool portHealthy() override { return true; }
    void reopenPort(std::uint8_t) override {}
    bool exhausted() const { return next_ >= size_; }
    std::int64_t nowMs() const { return nowMs_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    bool timedOut_ = false;
    std::int64_t nowMs_ = 0;
};

}  // namespace fuzzsupport
