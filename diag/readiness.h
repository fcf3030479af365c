// The readiness monitors of mode 1 PID 01 (bytes B, C and D, SAE J1979): which monitors the
// engine runs, and whether each has completed since the codes were last cleared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every monitor either engine kind may report, in the order they are listed.
enum class Monitor : std::size_t {
    misfire,
    fuelSystem,
    components,
    // Spark ignition.
    catalyst,
    heatedCatalyst,
    evaporative,
    secondaryAir,
    acRefrigerant,
    oxygenSensor,
    oxygenSensorHeater,
    egr,  // also compression ignition: EGR and/or VVT
    // Compression ignition.
    nmhcCatalyst,
    noxAftertreatment,
    boostPressure,
    exhaustGasSensor,
    particulateFilter,
};
inline constexpr std::size_t monitorCount = 16;

struct MonitorState {
    Monitor monitor;
    bool complete;
};

struct Readiness {
    bool compressionIgnition = false;
    std::vector<MonitorState> monitors;  // the supported ones only

    std::size_t notComplete() const;
};

// Bytes B, C and D of PID 01: B bit 3 tells the engine kind, bits 0 to 2 the continuous
// monitors it supports and bits 4 to 6 those not complete; C the further monitors of that
// kind it supports and D those not complete.
Readiness readinessOf(std::uint8_t b, std::uint8_t c, std::uint8_t d);
