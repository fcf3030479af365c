#include "readings.h"

namespace {

using P = PanelId;
constexpr auto count = ReadingKind::codeCount;
constexpr auto freeze = ReadingKind::freezeCode;
constexpr auto value = ReadingKind::value;

// Formulas of the tester's readings. Byte products and sums are exact integers; the
// divisions and the 0.005 factor are done in double precision before formatting.
// The formulas and tables below read best one row to a line.
// clang-format off
double storedCodes(std::uint8_t a, std::uint8_t) { return a & 0x7F; }
double percent255(std::uint8_t a, std::uint8_t) { return a * 100 / 255.0; }
double minus40(std::uint8_t a, std::uint8_t) { return a - 40; }
double fuelTrim(std::uint8_t a, std::uint8_t) { return a * 100 / 128.0 - 100; }
double plain(std::uint8_t a, std::uint8_t) { return a; }
double quarterWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 4.0; }
double advance(std::uint8_t a, std::uint8_t) { return a / 2.0 - 64; }
double hundredthWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 100.0; }
double sensorVolts(std::uint8_t a, std::uint8_t) { return a * 0.005; }
// Pressures in the units their panels are captioned in, bar for fuel and inches of mercury
// for the air, from the kPa a count of the standard; the factors in double precision too.
double fuelBar(std::uint8_t a, std::uint8_t) { return a * 0.03; }                   // 3 kPa
double railBar(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) * 0.00079; }  // 0.079 kPa
double tenthWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 10.0; }   // 10 kPa
double inchesOfMercury(std::uint8_t a, std::uint8_t) { return a * 0.2953; }         // 1 kPa

constexpr auto none = Place::none;
constexpr auto always = Place::always;
constexpr auto whileFree = Place::whileFree;
constexpr auto noFuel = FuelText::none;
constexpr auto petrol = FuelText::petrol;
constexpr auto diesel = FuelText::diesel;

}  // namespace

// PID, kind, panel, formula, data bytes it uses, data bytes its PID answers with, format W:D, layout place, the fuel its
// presence reveals, the range of its trend.
constexpr std::array<Reading, 25> readingTable{{
    {0x01, count,  P::dtcc,       storedCodes,        1, 4, 4, 0, always,    noFuel, 0,   127},
    {0x02, freeze, std::nullopt,  nullptr,            2, 2, 0, 0, none,      noFuel, 0,   0},
    {0x04, value,  P::load,       percent255,         1, 1, 4, 0, always,    noFuel, 0,   100},
    {0x05, value,  P::ect,        minus40,            1, 1, 4, 0, always,    noFuel, -40, 215},
    {0x06, value,  P::stft1,      fuelTrim,           1, 1, 3, 0, always,    noFuel, -100, 100},
    {0x07, value,  P::ltft1,      fuelTrim,           1, 1, 3, 0, always,    noFuel, -100, 100},
    {0x08, value,  P::stft2,      fuelTrim,           1, 1, 3, 0, always,    noFuel, -100, 100},
    {0x09, value,  P::ltft2,      fuelTrim,           1, 1, 3, 0, always,    noFuel, -100, 100},
    {0x0A, value,  P::frp,        fuelBar,            1, 1, 4, 2, always,    noFuel, 0,   7.65},
    {0x0B, value,  P::map,        plain,              1, 1, 4, 0, always,    noFuel, 0,   255},
    {0x0C, value,  P::rpm,        quarterWord,        2, 2, 4, 0, always,    noFuel, 0,   8000},
    {0x0D, value,  P::speed,      plain,              1, 1, 4, 0, always,    noFuel, 0,   255},
    {0x0E, value,  P::adv,        advance,            1, 1, 2, 0, always,    noFuel, -64, 64},
    {0x0F, value,  P::iat,        minus40,            1, 1, 4, 0, always,    noFuel, -40, 215},
    {0x10, value,  P::maf,        hundredthWord,      2, 2, 4, 1, always,    noFuel, 0,   655.35},
    {0x11, value,  P::app,        percent255,         1, 1, 4, 0, always,    noFuel, 0,   100},
    {0x14, value,  P::o2b1s1,     sensorVolts,        1, 2, 4, 3, whileFree, petrol, 0,   1.275},
    {0x15, value,  P::o2b1s2,     sensorVolts,        1, 2, 4, 3, whileFree, noFuel, 0,   1.275},
    {0x18, value,  P::o2b2s1,     sensorVolts,        1, 2, 4, 3, whileFree, noFuel, 0,   1.275},
    {0x19, value,  P::o2b2s2,     sensorVolts,        1, 2, 4, 3, whileFree, noFuel, 0,   1.275},
    {0x22, value,  P::frp,        railBar,            2, 2, 4, 1, whileFree, diesel, 0,   51.8},
    {0x23, value,  P::frp,        tenthWord,          2, 2, 4, 0, whileFree, diesel, 0,   6553.5},
    {0x2C, value,  P::egr,        percent255,         1, 1, 4, 0, whileFree, noFuel, 0,   100},
    {0x2F, value,  P::fli,        percent255,         1, 1, 4, 0, whileFree, noFuel, 0,   100},
    {0x33, value,  P::baro,       inchesOfMercury,    1, 1, 4, 1, whileFree, noFuel, 0,   75.3},
}};

PidBit pidBit(std::uint8_t pid) {
    const int n = pid - 1;
    return {static_cast<std::uint8_t>(n / 8), static_cast<std::uint8_t>(0x80 >> (n % 8))};
}

bool isSupported(const std::array<std::uint8_t, 8>& supportedPids, std::uint8_t pid) {
    const PidBit bit = pidBit(pid);
    return (supportedPids[bit.byte] & bit.mask) != 0;
}

constexpr std::array<DemoReading, 12> demoReadings{{
    {P::load, 100, 0},
    {P::ect, 215, 0},
    {P::map, 255, 0},
    {P::rpm, 6000, 0},
    {P::speed, 255, 0},
    {P::iat, 40, 0},
    {P::maf, 655, 1},
    {P::app, 100, 0},
    {P::frp, 1500, 0},
    {P::egr, 100, 0},
    {P::fli, 100, 0},
    {P::baro, 31, 1},
}};

constexpr std::array<DemoFreezeValue, 6> demoFreezeValues{{
    {P::ect, 80, 0},
    {P::rpm, 1234, 0},
    {P::speed, 110, 0},
    {P::egr, 66, 0},
    {P::fli, 47, 0},
    {P::baro, 29.4, 1},
}};
// clang-format on

// The rules the tables keep, checked as the program is compiled.
namespace {

constexpr bool pidsInOrder() {
    for (std::size_t i = 1; i < readingTable.size(); ++i)
        if (readingTable[i - 1].pid >= readingTable[i].pid) return false;
    return true;
}
static_assert(pidsInOrder(), "the readings are polled and laid out in PID order");

constexpr bool rowIsComplete(const Reading& r) {
    if (r.kind == ReadingKind::freezeCode)
        return !r.panel && !r.decode && r.bytes == 2 && r.answerBytes == 2 && r.place == none;
    return r.panel && r.decode && (r.bytes == 1 || r.bytes == 2) && r.answerBytes >= r.bytes &&
           r.place != none && r.width > 0 && r.decimals >= 0 && r.low < r.high;
}
constexpr bool everyRowComplete() {
    for (const Reading& r : readingTable)
        if (!rowIsComplete(r)) return false;
    return true;
}
static_assert(everyRowComplete(),
              "every value row has a panel, a formula of A or of A and B, a place and a range");

// More than fifteen would be placed past the last slot of the grid.
constexpr bool atMostFifteenAlwaysPlaced() {
    int placed = 0;
    for (const Reading& r : readingTable) placed += r.place == always;
    return placed <= 15;
}
static_assert(atMostFifteenAlwaysPlaced(), "the grid has fifteen slots");

constexpr bool isValuePanel(PanelId id) {
    for (const Reading& r : readingTable)
        if (r.kind == ReadingKind::value && r.panel == id) return true;
    return false;
}
constexpr bool isDemoPanel(PanelId id) {
    for (const DemoReading& d : demoReadings)
        if (d.panel == id) return true;
    return false;
}
constexpr bool demoPanelsUniqueAndKnown() {
    for (std::size_t i = 0; i < demoReadings.size(); ++i) {
        if (!isValuePanel(demoReadings[i].panel) || demoReadings[i].range == 0) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (demoReadings[j].panel == demoReadings[i].panel) return false;
    }
    // The code count's slot and these fill the grid no further than its fifteen slots.
    return demoReadings.size() + 1 <= 15;
}
static_assert(demoPanelsUniqueAndKnown(), "each demo panel once, and a panel of a value");

constexpr bool demoFreezePanelsOnTheDemoScreen() {
    for (std::size_t i = 0; i < demoFreezeValues.size(); ++i) {
        if (!isDemoPanel(demoFreezeValues[i].panel)) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (demoFreezeValues[j].panel == demoFreezeValues[i].panel) return false;
    }
    return true;
}
static_assert(demoFreezePanelsOnTheDemoScreen(), "each demo freeze panel once, of the demo");

}  // namespace
