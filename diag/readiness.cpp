/*
 * Turns three status bytes into a list of supported monitors. Bit tables pair monitors with their
 * bits; readinessOf walks the continuous table, then the one for the engine kind, so the list
 * follows table order, and notComplete counts over the result.
 */
#include "readiness.h"

#include <algorithm>

namespace {

struct MonitorBit {
    Monitor monitor;
    std::uint8_t bit;
};

constexpr std::uint8_t compressionBit = 0x08;
// A continuous monitor's not-complete bit lies four above its support bit: with B 0x13 misfire
// (bits 0 and 4) is incomplete and fuelSystem (bits 1 and 5) complete.
constexpr std::uint8_t continuousIncompleteShift = 4;

using enum Monitor;
constexpr std::array<MonitorBit, 3> continuous{{{misfire, 0}, {fuelSystem, 1}, {components, 2}}};
constexpr std::array<MonitorBit, 8> spark{{
    {catalyst, 0},
    {heatedCatalyst, 1},
    {evaporative, 2},
    {secondaryAir, 3},
    {acRefrigerant, 4},
    {oxygenSensor, 5},
    {oxygenSensorHeater, 6},
    {egr, 7},
}};
// Bits 2 and 4 are reserved for compression ignition engines.
constexpr std::array<MonitorBit, 6> compression{{
    {nmhcCatalyst, 0},
    {noxAftertreatment, 1},
    {boostPressure, 3},
    {exhaustGasSensor, 5},
    {particulateFilter, 6},
    {egr, 7},
}};

bool set(std::uint8_t byte, std::uint8_t bit) {
    return (byte >> bit & 1) != 0;
}

}  // namespace

std::size_t Readiness::notComplete() const {
    return static_cast<std::size_t>(std::count_if(
        monitors.begin(), monitors.end(), [](const MonitorState& m) { return !m.complete; }));
}

Readiness readinessOf(std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    Readiness r;
    r.compressionIgnition = (b & compressionBit) != 0;
    for (const MonitorBit& m : continuous)
        if (set(b, m.bit))
            r.monitors.push_back(
                {m.monitor, !set(b, static_cast<std::uint8_t>(m.bit + continuousIncompleteShift))});
    // D counts only where C has the same bit: for spark, C 0x21 with D 0x22 gives catalyst
    // complete and oxygenSensor incomplete, and D's bit 1 is ignored.
    const auto add = [&](const auto& table) {
        for (const MonitorBit& m : table)
            if (set(c, m.bit)) r.monitors.push_back({m.monitor, !set(d, m.bit)});
    };
    if (r.compressionIgnition)
        add(compression);
    else
        add(spark);
    return r;
}
