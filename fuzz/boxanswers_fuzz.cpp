// Feeds arbitrary box answers into the box commands: whatever the box sends, the commands
// must end, stay inside rxBuffer and replyData, and report through timedOut alone.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "link/Unit3.h"

namespace {

// A port whose every read takes the next input byte; the input running out is silence.
class ScriptedPort : public BytePort {
public:
    ScriptedPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void openPort(std::uint8_t) override {}
    bool setSpeed(std::uint32_t) override { return true; }
    void purgePort() override {}
    void writeByte(std::uint8_t) override {}
    std::uint8_t readByte(std::uint16_t) override {
        timedOut_ = next_ >= size_;
        return timedOut_ ? 0 : data_[next_++];
    }
    void closePort() override {}
    bool timedOut() const override { return timedOut_; }
    bool portHealthy() override { return true; }
    void reopenPort(std::uint8_t) override {}
    bool exhausted() const { return next_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    bool timedOut_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedPort port(data, size);
    BoxLink link(port);
    link.pingBox();
    link.readBoxIdentity();
    // Modes with and without a PID, until the answers run out.
    const std::uint8_t requests[][2] = {{1, 0x00}, {1, 0x0C}, {2, 0x0C}, {3, noPid}, {4, noPid}};
    for (std::size_t i = 0; !port.exhausted(); ++i) {
        const auto& r = requests[i % std::size(requests)];
        link.obdRequest(r[0], r[1]);
    }
    return 0;
}
