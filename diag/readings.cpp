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
double times3(std::uint8_t a, std::uint8_t) { return a * 3; }
double plain(std::uint8_t a, std::uint8_t) { return a; }
double quarterWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 4.0; }
double advance(std::uint8_t a, std::uint8_t) { return a / 2.0 - 64; }
double hundredthWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 100.0; }
double sensorVolts(std::uint8_t a, std::uint8_t) { return a * 0.005; }
// PIDs 22 and 23 share this one factor, as the tester has always shown them.
double tenthWord(std::uint8_t a, std::uint8_t b) { return (a * 256 + b) / 10.0; }

}  // namespace

const std::array<Reading, 25> readingTable{{
    {0x01, count, P::dtcc, storedCodes, 4, 0},
    {0x02, freeze, std::nullopt, nullptr, 0, 0},
    {0x04, value, P::load, percent255, 4, 0},
    {0x05, value, P::ect, minus40, 4, 0},
    {0x06, value, P::stft1, fuelTrim, 3, 0},
    {0x07, value, P::ltft1, fuelTrim, 3, 0},
    {0x08, value, P::stft2, fuelTrim, 3, 0},
    {0x09, value, P::ltft2, fuelTrim, 3, 0},
    {0x0A, value, P::frp, times3, 4, 0},
    {0x0B, value, P::map, plain, 4, 0},
    {0x0C, value, P::rpm, quarterWord, 4, 0},
    {0x0D, value, P::speed, plain, 4, 0},
    {0x0E, value, P::adv, advance, 2, 0},
    {0x0F, value, P::iat, minus40, 4, 0},
    {0x10, value, P::maf, hundredthWord, 4, 1},
    {0x11, value, P::app, percent255, 4, 0},
    {0x14, value, P::o2b1s1, sensorVolts, 4, 3},
    {0x15, value, P::o2b1s2, sensorVolts, 4, 3},
    {0x18, value, P::o2b2s1, sensorVolts, 4, 3},
    {0x19, value, P::o2b2s2, sensorVolts, 4, 3},
    {0x22, value, P::frp, tenthWord, 4, 0},
    {0x23, value, P::frp, tenthWord, 4, 0},
    {0x2C, value, P::egr, percent255, 4, 0},
    {0x2F, value, P::fli, percent255, 4, 0},
    {0x33, value, P::baro, plain, 4, 0},
}};

namespace {
constexpr auto none = FuelText::none;
constexpr auto petrol = FuelText::petrol;
constexpr auto diesel = FuelText::diesel;
}  // namespace

const std::array<LayoutEntry, 24> layoutOrder{{
    {0x01, P::dtcc, false, none},
    {0x04, P::load, false, none},
    {0x05, P::ect, false, none},
    {0x06, P::stft1, false, none},
    {0x07, P::ltft1, false, none},
    {0x08, P::stft2, false, none},
    {0x09, P::ltft2, false, none},
    {0x0A, P::frp, false, none},
    {0x0B, P::map, false, none},
    {0x0C, P::rpm, false, none},
    {0x0D, P::speed, false, none},
    {0x0E, P::adv, false, none},
    {0x0F, P::iat, false, none},
    {0x10, P::maf, false, none},
    {0x11, P::app, false, none},
    {0x14, P::o2b1s1, true, petrol},
    {0x15, P::o2b1s2, true, none},
    {0x18, P::o2b2s1, true, none},
    {0x19, P::o2b2s2, true, none},
    {0x22, P::frp, true, diesel},
    {0x23, P::frp, true, diesel},
    {0x2C, P::egr, true, none},
    {0x2F, P::fli, true, none},
    {0x33, P::baro, true, none},
}};

PidBit pidBit(std::uint8_t pid) {
    const int n = pid - 1;
    return {static_cast<std::uint8_t>(n / 8), static_cast<std::uint8_t>(0x80 >> (n % 8))};
}

bool isSupported(const std::array<std::uint8_t, 8>& supportedPids, std::uint8_t pid) {
    const PidBit bit = pidBit(pid);
    return (supportedPids[bit.byte] & bit.mask) != 0;
}

const std::array<DemoReading, 12> demoReadings{{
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
    {P::baro, 100, 0},
}};

const std::array<PanelId, 13> demoPanels{{
    P::dtcc, P::load, P::ect, P::map, P::rpm, P::speed, P::iat, P::maf, P::app, P::frp, P::egr,
    P::fli, P::baro,
}};

const std::array<DemoFreezeValue, 6> demoFreezeValues{{
    {P::ect, 80},
    {P::rpm, 1234},
    {P::speed, 110},
    {P::egr, 66},
    {P::fli, 47},
    {P::baro, 996},
}};
// clang-format on
