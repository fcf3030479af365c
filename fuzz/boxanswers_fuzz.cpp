// Feeds arbitrary box answers into the box commands: whatever the box sends, the commands
// must end, stay inside rxBuffer and replyData, and report through timedOut alone.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "link/Unit3.h"
#include "scripted_port.h"

using fuzzsupport::ScriptedPort;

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
