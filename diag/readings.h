// The mode 1 readings the tester knows, as data: one row per PID, written once and used by
// the live poll, the freeze frame, the layout and the demo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "panels.h"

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

// Where a reading's panel goes when the value area is laid out, in the table's order.
enum class Place {
    none,       // no panel of its own (PID 02)
    always,     // the first fifteen: placed on the live screen without looking for a slot
    whileFree,  // placed only while fewer than 15 slots are taken
};
// The freeze frame looks for a free slot before every panel, whatever its place.

// The fuel a reading's presence reveals, written into the fuel field when it is placed.
enum class FuelText { none, petrol, diesel };

struct Reading {
    std::uint8_t pid;
    ReadingKind kind;
    std::optional<PanelId> panel;  // none for PID 02
    Decoder decode;                // nullptr for PID 02
    std::uint8_t bytes;            // data bytes the reading uses: 1 (A) or 2 (A and B)
    std::uint8_t answerBytes;      // data bytes its PID answers with (SAE J1979)
    int width;                     // formatFixed W:D
    int decimals;
    Place place;
    FuelText fuel;
    // The range its trend is drawn over, in the display's units: what the formula can give,
    // but for engine speed the range engines turn in.
    double low;
    double high;
};

// The one table of readings: 25 rows in PID order, PID 01 first. It is the poll order and
// the layout order alike.
extern const std::array<Reading, 25> readingTable;

// Fuel type names written into the fuel field.
inline constexpr const char* petrolText = "Benzin";
inline constexpr const char* dieselText = "Diesel";

// The demo's random readings: panel, size of the draw range (0..range-1), decimals shown.
// Their panels are unique and are panels of value readings.
struct DemoReading {
    PanelId panel;
    std::uint32_t range;
    int decimals;
};
extern const std::array<DemoReading, 12> demoReadings;

// The demo screen shows the code count in slot 1, then the panels of demoReadings in
// their order.

// The demo freeze frame: its panels after cdtc, in slot order 2..7, with their fixed values
// and the decimals shown; each is a panel of the demo screen.
struct DemoFreezeValue {
    PanelId panel;
    double value;
    int decimals;
};
extern const std::array<DemoFreezeValue, 6> demoFreezeValues;
