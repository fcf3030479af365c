/*
 * Wraps the link's requests in a check that enough data bytes came, and builds on it to gather the
 * supported-PID bitmaps into the state; two helpers expose the last answer's frame and its layout.
 */
#include "obd.h"

#include "context.h"
#include "readings.h"

namespace {

constexpr std::size_t bitmapBytes = 4;

void readBitmap(diag::StepContext& context, std::uint8_t mode, std::uint8_t pid,
                std::size_t firstDataByte, std::size_t offset) {
    if (!requestData(context.link, mode, pid, firstDataByte, bitmapBytes)) return;
    for (std::size_t i = 0; i < bitmapBytes; ++i)
        context.state.supportedPids[offset + i] = context.link.replyData[firstDataByte + i];
}

}  // namespace

std::span<const std::uint8_t> answerFrame(const BoxLink& link) {
    // A view into the link's own buffer, not a copy, so it must not outlive the link.
    return {link.rxBuffer.data(), link.frameLength};
}

FrameLayout frameLayout(const BoxLink& link) {
    if (link.isCan29()) return FrameLayout::can29;
    return link.isCan() ? FrameLayout::can11 : FrameLayout::older;
}

bool requestData(BoxLink& link, std::uint8_t mode, std::uint8_t pid, std::size_t firstDataByte,
                 std::size_t count) {
    // The request has to run first, because dataLength is judged for its answer.
    return link.obdRequest(mode, pid) && link.dataLength >= firstDataByte + count;
}

bool requestReading(BoxLink& link, std::uint8_t mode, const Reading& reading,
                    std::size_t firstDataByte) {
    return requestData(link, mode, reading.pid, firstDataByte, reading.bytes);
}

void readSupportBitmaps(diag::StepContext& context, std::uint8_t mode, std::size_t firstDataByte) {
    // Zeroed first, so a failed first request also skips the second: PID 20 is byte 3, mask 0x01,
    // and then reads as unsupported.
    context.state.supportedPids = {};
    readBitmap(context, mode, pidSupported01to20, firstDataByte, 0);
    // The first bitmap's last bit is PID 20 itself: the car has a second bitmap to read.
    if (isSupported(context.state.supportedPids, pidSupported21to40))
        readBitmap(context, mode, pidSupported21to40, firstDataByte, bitmapBytes);
}
