// Feeds arbitrary adapter text into the ELM327 answer reader and, as the adapter's side of
// the line, into the link's operations: whatever the adapter prints, the reader and the
// commands must end, keep every frame inside rxBuffer and replyData, and never read past
// the text. The first byte picks the frame family and the request; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "link/Unit3.h"
#include "link/elmanswer.h"

namespace {

// An adapter at every rate whose every read takes the next input byte, on a clock that
// moves by each read's whole time-out when the input has run out.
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

constexpr ElmFamily families[] = {ElmFamily::older, ElmFamily::can11, ElmFamily::can29};
constexpr std::uint8_t requests[][2] = {{1, 0x00}, {1, 0x0C}, {2, 0x0C}, {3, noPid}, {4, noPid}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto& r = requests[(pick >> 2) % std::size(requests)];
    const ElmAnswer a = readElmAnswer(text, "010C", families[pick % 3], r[0], r[1]);
    if (a.frame.size() > elmMaxFrame) __builtin_trap();

    ScriptedPort port(data + 1, size - 1);
    BoxLink link(port, [&port] { return port.nowMs(); });
    if (!link.findElm327()) return 0;
    link.readBoxIdentity();
    for (std::size_t i = 0; !port.exhausted(); ++i) {
        const auto& q = requests[i % std::size(requests)];
        link.obdRequest(q[0], q[1]);
    }
    return 0;
}
