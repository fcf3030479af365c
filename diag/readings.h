// The mode 1 readings the tester knows, as data: one row per PID, written once and used by
// the live poll, the freeze frame, the layout and the demo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "app/panels.h"

// Address of a PID's bit in the eight bytes of supported-PID bitmaps: PIDs 01..20 in bytes
// 0..3, PIDs 21..40 in bytes 4..7, the most significant bit of each byte first.
struct PidBit {
    std::uint8_t byte;
    std::uint8_t mask;
};
PidBit pidBit(std::uint8_t pid);  // pid 0x01..0x40
bool isSupported(const std::array<std::uint8_t, 8>& supportedPids, std::uint8_t pid);

// Computes a reading from the first two data bytes of its reply.
using Decoder = double (*)(std::uint8_t a, std::uint8_t b);

enum class ReadingKind {
    codeCount,   // PID 01: stored-code count on dtcd; bit 7 of A lights the lamp
    freezeCode,  // PID 02: the code that stored the freeze frame; drives the marker
    value,       // a value shown on its panel's display
};

struct Reading {
    std::uint8_t pid;
    ReadingKind kind;
    std::optional<PanelId> panel;  // none for PID 02
    Decoder decode;                // nullptr for PID 02
    int width;                     // formatFixed W:D
    int decimals;
};

// Poll order: 25 rows, PID 01 first.
extern const std::array<Reading, 25> readingTable;

enum class FuelText { none, petrol, diesel };

struct LayoutEntry {
    std::uint8_t pid;
    PanelId panel;
    bool slotCheck;  // placed only while fewer than 15 slots are taken
    FuelText fuel;
};

// Order in which the panels of supported readings take their slots: 24 entries.
extern const std::array<LayoutEntry, 24> layoutOrder;

// Fuel type names written into the fuel field.
inline constexpr const char* petrolText = "Benzin";
inline constexpr const char* dieselText = "Diesel";

// The demo's random readings: panel, size of the draw range (0..range-1), decimals shown.
struct DemoReading {
    PanelId panel;
    std::uint32_t range;
    int decimals;
};
extern const std::array<DemoReading, 12> demoReadings;

// Panels of the demo screen, in slot order 1..13.
extern const std::array<PanelId, 13> demoPanels;

// The demo freeze frame: its panels after cdtc, in slot order 2..7, with their fixed values.
struct DemoFreezeValue {
    PanelId panel;
    int value;
};
extern const std::array<DemoFreezeValue, 6> demoFreezeValues;
