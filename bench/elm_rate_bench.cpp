// Live data through an ELM327 adapter: mode 1 requests a second over the real serial port
// against the simulated adapter on a pseudo-terminal at 38400 baud with a real adapter's
// timing, on a CAN car with one ECU. Once with the answer count digit (the adapter stops
// waiting after the one answer), once with plain requests (a v1.2 adapter, which lacks the
// digit and waits its time-out for more answers after each). The tester's own share is the
// CPU time of its thread against the wall time of the requests.
//
// Counters: rps_count and rps_plain (requests a second), speedup (their ratio), and
// own_pct_count / own_pct_plain. Goals: rps_count >= 20, speedup >= 2, own_pct <= 1.
// Then an adapter whose every answer comes 0, 100 or 300 ms late (Bluetooth, slow clones):
// connect_ms_N (the search, reset, settings and protocol, as the connect step runs them) and
// rps_late_N. Linux only (the adapter is served on a pseudo-terminal).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/served_pty.h"
#include "link/Unit3.h"
#include "sim/vehicle.h"

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Rate {
    double perSecond = 0;
    double ownPct = 0;
};

// Connects as the connect step does, then asks for engine speed `requests` times.
Rate measure(const char* version, int requests, benchmark::State& state) {
    sim::Vehicle car = sim::petrolIso9141();
    car.protocolMask = 128;  // CAN 11-bit 500 kbit/s
    sim::ElmOptions options;
    options.baud = 38400;
    options.version = version;
    options.realTiming = true;
    ServedPty served(car, options);
    SerialPort port(nullptr);
    port.openPort(0);
    BoxLink link(port);
    link.pingBox();
    if (!link.findElm327() || link.readBoxIdentity() != 128) {
        state.SkipWithError("the adapter was not found or found no CAN car");
        return {};
    }
    link.obdRequest(1, 0x0C);  // the first request learns how many answers come

    using Clock = std::chrono::steady_clock;
    const double cpuStart = threadCpuMs();
    const auto start = Clock::now();
    for (int i = 0; i < requests; ++i) {
        if (!link.obdRequest(1, 0x0C)) state.SkipWithError("a request got no answer");
    }
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = threadCpuMs() - cpuStart;
    return {requests * 1000.0 / wallMs, 100.0 * cpuMs / wallMs};
}

void BM_ElmRequestsPerSecond(benchmark::State& state) {
    Rate counted;
    Rate plain;
    for (auto _ : state) {
        counted = measure("1.5", 60, state);
        plain = measure("1.2", 30, state);
    }
    state.counters["rps_count"] = counted.perSecond;
    state.counters["rps_plain"] = plain.perSecond;
    state.counters["speedup"] = plain.perSecond > 0 ? counted.perSecond / plain.perSecond : 0;
    state.counters["own_pct_count"] = counted.ownPct;
    state.counters["own_pct_plain"] = plain.ownPct;
}
BENCHMARK(BM_ElmRequestsPerSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_ElmLateAnswers(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    for (auto _ : state) {
        for (const int lateMs : {0, 100, 300}) {
            sim::Vehicle car = sim::petrolIso9141();
            car.protocolMask = 128;  // CAN 11-bit 500 kbit/s
            sim::ElmOptions options;
            options.baud = 38400;
            options.latencyUs = static_cast<std::uint32_t>(lateMs * 1000);
            ServedPty served(car, options);
            SerialPort port(nullptr);
            port.openPort(0);
            BoxLink link(port);
            const auto start = Clock::now();
            link.pingBox();
            if (!link.findElm327() || link.readBoxIdentity() != 128) {
                state.SkipWithError("the adapter was not found or found no CAN car");
                return;
            }
            const double connectMs = msSince(start);
            link.obdRequest(1, 0x0C);
            const int requests = lateMs == 0 ? 60 : 15;
            const auto polled = Clock::now();
            for (int i = 0; i < requests; ++i) {
                if (!link.obdRequest(1, 0x0C)) state.SkipWithError("a request got no answer");
            }
            const std::string n = std::to_string(lateMs);
            state.counters["connect_ms_" + n] = connectMs;
            state.counters["rps_late_" + n] = requests * 1000.0 / msSince(polled);
        }
    }
}
BENCHMARK(BM_ElmLateAnswers)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
