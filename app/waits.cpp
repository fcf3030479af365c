#include "waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QThread>
#include <QWidget>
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
        // between() may have interrupted the wait.
        interruptedRead_ = interrupted_;
        if (interrupted_) return 0;
        const int slice = std::min(left, waitSliceMs);
        const std::uint8_t b = port.readByte(static_cast<std::uint16_t>(slice));
        left -= slice;
        if (!port.timedOut() || left <= 0) return b;
        between_();
    }
}

void PaintingPort::writeByte(std::uint8_t b) {
    if (!interrupted_) forwardedTo().writeByte(b);
}

namespace {

// What the user does with mouse, keys and wheel: held while a wait lasts. Moves, hovers and
// the window's own events (expose, resize, close) are not.
bool isUserInput(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputSieve::~InputSieve() = default;

void InputSieve::processEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(this);
}

// Sieved where the window has found the control an event is for: the window's own copy of the
// event, addressed to the window, passes so that it can find it.
bool InputSieve::eventFilter(QObject* receiver, QEvent* event) {
    if (!receiver->isWidgetType() || !isUserInput(*event) || letsThrough_(receiver)) return false;
    held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

// A control the step hid meanwhile takes nothing: the window system would have handed the
// click to whatever stands there now.
void InputSieve::release() {
    for (auto& [receiver, event] : std::exchange(held_, {})) {
        const auto* widget = qobject_cast<QWidget*>(receiver.data());
        if (widget && widget->isVisible()) QCoreApplication::postEvent(receiver, event.release());
    }
}
