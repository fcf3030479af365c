// Live data through an ELM327 adapter on CAN: readings a second over the real serial port
// against the simulated adapter on a pseudo-terminal at 38400 baud with a real adapter's
// timing, the diesel car on 29-bit CAN and its fifteen readings, asked as a live data pass
// asks them. In one run: one PID a request (as on the older buses), then up to six PIDs a
// request. Both after a first pass, which learns the answer counts.
//
// Counters: readings_s_single, readings_s_grouped, speedup (their ratio). Goal: speedup >= 3.
// Linux only (the adapter is served on a pseudo-terminal).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/served_pty.h"
#include "diag/readings.h"
#include "link/Unit3.h"
#include "sim/vehicle.h"

namespace {

using Clock = std::chrono::steady_clock;

// The car's readings in the table's order, as a pass asks for them.
std::vector<PidAsk> passOf(const sim::Vehicle& car) {
    std::vector<PidAsk> asks;
    for (const Reading& r : readingTable)
        if (car.mode1Pids.contains(r.pid)) asks.push_back({r.pid, r.answerBytes});
    return asks;
}

struct Rates {
    double single = 0;
    double grouped = 0;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Rates measure(int passes, benchmark::State& state) {
    const sim::Vehicle car = sim::dieselCan29();
    sim::ElmOptions options;
    options.baud = 38400;
    options.realTiming = true;
    ServedPty served(car, options);
    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    link.pingBox();
    if (!link.findElm327() || link.readBoxIdentity() != car.protocolMask) {
        state.SkipWithError("the adapter was not found or found no CAN car");
        return {};
    }
    const std::vector<PidAsk> asks = passOf(car);
    std::vector<PidRead> reads(asks.size());
    auto countValues = [&] {
        std::size_t n = 0;
        for (const PidRead& r : reads) n += r.outcome == PidOutcome::value;
        return n;
    };

    for (const PidAsk& a : asks) link.obdRequest(1, a.pid);  // learns each PID's count
    std::size_t values = 0;
    auto start = Clock::now();
    for (int p = 0; p < passes; ++p)
        for (const PidAsk& a : asks) values += link.obdRequest(1, a.pid);
    Rates rates;
    rates.single = values / secondsSince(start);

    link.readCurrentData(asks, reads);  // learns each group's count
    values = 0;
    start = Clock::now();
    for (int p = 0; p < passes; ++p) {
        link.readCurrentData(asks, reads);
        values += countValues();
    }
    rates.grouped = values / secondsSince(start);
    if (values != asks.size() * std::size_t(passes)) state.SkipWithError("a reading got no value");
    return rates;
}

void BM_ElmReadingsPerSecondGrouped(benchmark::State& state) {
    Rates rates;
    for (auto _ : state) rates = measure(8, state);
    state.counters["readings_s_single"] = rates.single;
    state.counters["readings_s_grouped"] = rates.grouped;
    state.counters["speedup"] = rates.single > 0 ? rates.grouped / rates.single : 0;
}
BENCHMARK(BM_ElmReadingsPerSecondGrouped)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
