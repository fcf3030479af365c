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
#include "scripted_port.h"

namespace {

using fuzzsupport::ScriptedPort;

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
