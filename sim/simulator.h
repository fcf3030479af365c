// The interface box (or an ELM327 adapter) and a car behind it, in-process, behind the byte-port
// interface of the real serial port, on a virtual clock: a read that would wait advances the clock
// instead, so tests with time-outs take no real time.
//
// Like the real port, the box answers only once the port is open: call openPort first, as
// the program does when it reads its menu texts.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "link/Unit3.h"
#include "sim/boxcore.h"
#include "sim/elmcore.h"
#include "sim/vehicle.h"

namespace sim {

class SimulatedBox : public BytePort {
public:
    // showMessage gets "no port" when an open fails; none: the message goes nowhere.
    explicit SimulatedBox(Vehicle vehicle, BoxOptions options = {},
                          MessageSink showMessage = nullptr);
    // An ELM327 adapter on the port instead of the box. (A template only so that options
    // written as {} still mean the box's.)
    template <std::same_as<ElmOptions> Options>
    SimulatedBox(Vehicle vehicle, Options options, MessageSink showMessage = nullptr)
        : SimulatedBox(std::move(vehicle), std::move(options), std::move(showMessage), Adapter{}) {}

    // BytePort. An index outside 0..7 opens nothing. A failing open shows "no port".
    void openPort(std::uint8_t index) override;
    void purgePort() override;
    void writeByte(std::uint8_t b) override;
    std::uint8_t readByte(std::uint16_t timeoutMs) override;
    void closePort() override;
    // The box listens at 9600 baud only, an ELM327 adapter at its options' rate: at any other
    // speed its bytes and the PC's are garbage to each other, so nothing the PC sends
    // reaches it and it stays silent. An open sets 9600, as the real port's does.
    bool setSpeed(std::uint32_t baud) override;
    std::uint32_t speed() const { return speed_; }
    // Open, and the line has not dropped.
    bool portHealthy() override { return open_ && lineUp(); }
    // Quiet: a failing open here shows nothing.
    void reopenPort(std::uint8_t index) override;
    bool timedOut() const override { return timedOut_; }

    // Set-up.
    void setOpenFails(bool fails) { openFails_ = fails; }
    // Faults of the box, or of the ELM327 adapter.
    void armFault(const Fault& fault) { box().armFault(fault); }
    void armFault(const ElmFault& fault) { elm().armFault(fault); }
    void clearFaults();
    // Stray bytes already waiting in the receive buffer (a purge drops them).
    void addNoise(const std::vector<std::uint8_t>& bytes);
    // Lets time pass with nothing happening on the line.
    void advanceMs(double ms);
    // The cable is pulled now: the open port stays dead, and an open fails until replug().
    void hangUp();
    // The cable is plugged back. As with a real adapter, this is a new device behind the same
    // COM name: the port that was open stays dead until it is opened again.
    void replug() { replugged_ = true; }
    Vehicle& vehicle() { return core_->vehicle(); }
    // The box's options; only for the box.
    BoxOptions& options() { return box().options(); }
    // The adapter's state; only for an ELM327 adapter.
    ElmCore& elm();

    // What happened.
    std::int64_t nowUs() const { return nowUs_; }
    double nowMs() const { return nowUs_ / 1000.0; }
    // The bytes the PC wrote, one entry per command (a command begins with its purge), and
    // all of them in one run.
    const std::vector<std::vector<std::uint8_t>>& sentPerCommand() const { return commands_; }
    std::vector<std::uint8_t> sentBytes() const;
    std::size_t requestCount(std::uint8_t mode, std::uint8_t pid) const {
        return core_->requestCount(mode, pid);
    }
    std::size_t purgeCount() const { return purges_; }
    bool isOpen() const { return open_; }
    bool wasOpened() const { return openCalls_ > 0; }
    bool wasClosed() const { return closeCalls_ > 0; }
    int openIndex() const { return openIndex_; }  // -1 before any open
    std::size_t openCalls() const { return openCalls_; }
    std::size_t reopenCalls() const { return reopenCalls_; }

private:
    struct Adapter {};
    SimulatedBox(Vehicle vehicle, ElmOptions options, MessageSink showMessage, Adapter);

    void schedule(const Answer& answer);
    bool lineUp() const { return hungUpAtUs_ < 0 || nowUs_ < hungUpAtUs_; }
    bool tryOpen(std::uint8_t index);

    BoxCore& box();

    std::unique_ptr<InterfaceCore> core_;
    BoxCore* box_ = nullptr;  // the same core, when it is the box
    ElmCore* elm_ = nullptr;  // or an ELM327 adapter
    MessageSink showMessage_;
    std::int64_t nowUs_ = 0;
    std::deque<WireByte> pending_;  // bytes on their way to the PC, in arrival order
    std::int64_t hungUpAtUs_ = -1;  // when the line of the open port drops; -1: it does not
    bool replugged_ = false;        // a cable plugged in since the line dropped
    bool timedOut_ = false;
    bool open_ = false;
    bool openFails_ = false;
    int openIndex_ = -1;
    std::uint32_t speed_ = 9600;
    std::size_t openCalls_ = 0;
    std::size_t reopenCalls_ = 0;
    std::size_t closeCalls_ = 0;
    std::size_t purges_ = 0;
    std::vector<std::vector<std::uint8_t>> commands_;
};

}  // namespace sim
