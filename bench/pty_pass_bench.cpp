// Live data passes through the real serial port against the simulated box paced at 9600
// baud on a pseudo-terminal: how much of a pass is the program's own time. Each pass is also
// run through the in-process simulator, whose virtual clock gives the time the box's model
// needs for the same bytes; the rest of the wall time is the program's (and the operating
// system's) share.
//
// Counters: wall_ms and model_ms per pass, own_ms per pass and per request, own_pct of the
// pass; for the acknowledge alone, ack_ms against model_ack_ms. Linux only (the box is
// served on a pseudo-terminal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/served_pty.h"
#include "link/Unit3.h"
#include "sim/simulator.h"

namespace {

// The mode 1 PIDs the live poll asks the petrol car for, in the poll's order.
const std::vector<std::uint8_t> petrolPassPids = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C,
                                                  0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15};

// One pass: every PID in order; false when a request did not get its frame.
bool pass(BoxLink& link, const std::vector<std::uint8_t>& pids) {
    bool all = true;
    for (const std::uint8_t pid : pids) all = link.obdRequest(1, pid) && all;
    return all;
}

void livePassesOverThePort(benchmark::State& state, const sim::Vehicle& car,
                           const std::vector<std::uint8_t>& pids) {
    ServedPty served(car);
    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    link.protocolMask = car.protocolMask;

    sim::SimulatedBox model(car);
    model.openPort(0);
    BoxLink modelLink(model);
    modelLink.protocolMask = car.protocolMask;

    using Clock = std::chrono::steady_clock;
    double wallMs = 0;
    double modelMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!pass(link, pids)) state.SkipWithError("a request over the port got no frame");
        wallMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();

        const double modelStart = model.nowMs();
        pass(modelLink, pids);
        modelMs += model.nowMs() - modelStart;
    }
    const double passes = static_cast<double>(state.iterations());
    const double ownMs = (wallMs - modelMs) / passes;
    state.counters["wall_ms"] = wallMs / passes;
    state.counters["model_ms"] = modelMs / passes;
    state.counters["own_ms"] = ownMs;
    state.counters["own_ms_per_request"] = ownMs / static_cast<double>(pids.size());
    state.counters["own_pct"] = 100.0 * (wallMs - modelMs) / wallMs;
}

void BM_LivePassOverPtyPetrol(benchmark::State& state) {
    livePassesOverThePort(state, sim::petrolIso9141(), petrolPassPids);
}
BENCHMARK(BM_LivePassOverPtyPetrol)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first answer byte alone: the acknowledge of command 2, which the box's model sends a
// reaction time and one byte period after the command. The request is then finished with a
// mode the car does not have, which the box refuses at once.
void BM_AcknowledgeOverPty(benchmark::State& state) {
    const sim::Vehicle car = sim::petrolIso9141();
    ServedPty served(car);
    SerialPort port(nullptr);
    port.openPort(0);
    const sim::BoxOptions model;
    using Clock = std::chrono::steady_clock;
    double ackMs = 0;
    for (auto _ : state) {
        port.purgePort();
        const auto start = Clock::now();
        port.writeByte(2);
        port.readByte(500);
        ackMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (port.timedOut()) state.SkipWithError("no acknowledge");
        port.writeByte(0x07);
        port.readByte(500);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ack_ms"] = ackMs / n;
    state.counters["model_ack_ms"] = (model.reactionUs + model.bytePeriodUs) / 1000.0;
}
BENCHMARK(BM_AcknowledgeOverPty)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
