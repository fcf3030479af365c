#include "obd.h"

#include "app/Unit1.h"
#include "readings.h"

namespace {

constexpr std::size_t bitmapBytes = 4;

void readBitmap(TForm1& form, std::uint8_t mode, std::uint8_t pid, std::size_t firstDataByte,
                std::size_t offset) {
    if (!form.link.obdRequest(mode, pid)) return;
    for (std::size_t i = 0; i < bitmapBytes; ++i)
        form.state.supportedPids[offset + i] = form.link.replyData[firstDataByte + i];
}

}  // namespace

void readSupportBitmaps(TForm1& form, std::uint8_t mode, std::size_t firstDataByte) {
    form.state.supportedPids = {};
    readBitmap(form, mode, pidSupported01to20, firstDataByte, 0);
    // The first bitmap's last bit is PID 20 itself: the car has a second bitmap to read.
    if (isSupported(form.state.supportedPids, pidSupported21to40))
        readBitmap(form, mode, pidSupported21to40, firstDataByte, bitmapBytes);
}
