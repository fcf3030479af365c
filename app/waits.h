// The waits of a step (the banner and demo pauses, every byte read from the box) keep the
// window painting: each wait is cut into short slices, and between two slices the window
// takes its expose, resize and paint events. The user's input (clicks, keys, a close
// request from the window manager) stays queued, in its order, until the step is over, and
// a tick that fires meanwhile returns at once; only an ELM327 adapter's waits, which can
// last many seconds, let Back and Exit through (InputSieve). The slices of a wait add up to
// its whole time-out, and a read gets the same byte at the same moment as one undivided read.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "diag/userio.h"
#include "link/byteport.h"

// The longest a wait goes without letting the window paint.
constexpr int waitSliceMs = 20;

// Runs between two slices of one wait.
using BetweenSlices = std::function<void()>;

// Handles every pending event except the user's input.
void letWindowPaint();
// Has the event loop look at the user's input again once a step that held it back is over.
// Input held back waits in the window system's queue, and X11's event loop otherwise takes
// it up only when a further event comes in: a click would wait for the next mouse move.
void takeHeldInput();

// Waits ms in slices of at most waitSliceMs, each waited by sleepSlice, with between() run
// between two slices (not before the first nor after the last).
void slicedPause(int ms, const std::function<void(int ms)>& sleepSlice,
                 const BetweenSlices& between);

// The program's pause of the GUI thread, painting while it waits.
Sleeper paintingSleeper();

// The port the window talks through: the real one, whose reads wait in slices with
// between() run between them. Everything else, and every byte, is the real port's.
//
// A step the user abandons (Back or Exit while an adapter keeps it waiting) is cut short by
// interrupt(): the read in progress and every later one end at once with nothing, and
// nothing more is written, so the step runs to its end without waiting, until resume().
class PaintingPort final : public ForwardingPort {
public:
    PaintingPort(BytePort& port, BetweenSlices between)
        : ForwardingPort(port), between_(std::move(between)) {}

    std::uint8_t readByte(std::uint16_t timeoutMs) override;
    void writeByte(std::uint8_t b) override;
    bool timedOut() const override { return interruptedRead_ || ForwardingPort::timedOut(); }

    void interrupt() { interrupted_ = true; }
    void resume() { interrupted_ = false; }
    bool interrupted() const { return interrupted_; }

private:
    BetweenSlices between_;
    bool interrupted_ = false;
    bool interruptedRead_ = false;  // the last read was ended by interrupt()
};

// While an adapter keeps a step waiting, the user's input is taken from the window system,
// but only what letsThrough accepts reaches its control (Back and Exit); every other click
// or key is held, in its order, and handed to its control when release() is called after
// the step, as the window system would have handed it then.
class InputSieve final : public QObject {
public:
    explicit InputSieve(std::function<bool(QObject* receiver)> letsThrough)
        : letsThrough_(std::move(letsThrough)) {}
    ~InputSieve() override;

    // Handles every pending event, the user's input sieved.
    void processEvents();
    // Posts the held input to its controls, in its order.
    void release();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    std::function<bool(QObject*)> letsThrough_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};
