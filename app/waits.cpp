#include "waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>

void letWindowPaint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void takeHeldInput() {
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) loop->wakeUp();
}

void slicedPause(int ms, const std::function<void(int ms)>& sleepSlice,
                 const BetweenSlices& between) {
    for (int left = ms; left > 0;) {
        const int slice = std::min(left, waitSliceMs);
        sleepSlice(slice);
        left -= slice;
        if (left > 0) between();
    }
}

Sleeper paintingSleeper() {
    return [](int ms) {
        slicedPause(
            ms, [](int slice) { QThread::msleep(static_cast<unsigned long>(slice)); },
            letWindowPaint);
    };
}

// A byte that comes within a slice ends the read at once. A port that fails a read at once
// (a line that is gone) fails each remaining slice at once too, so such a read still ends
// without waiting.
std::uint8_t PaintingPort::readByte(std::uint16_t timeoutMs) {
    BytePort& port = forwardedTo();
    int left = timeoutMs;
    for (;;) {
        const int slice = std::min(left, waitSliceMs);
        const std::uint8_t b = port.readByte(static_cast<std::uint16_t>(slice));
        left -= slice;
        if (!port.timedOut() || left <= 0) return b;
        between_();
    }
}
