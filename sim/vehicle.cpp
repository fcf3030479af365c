#include "sim/vehicle.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

std::vector<std::uint8_t> word(double v) {
    const auto w = static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0));
    return {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)};
}

// An idling engine that is blipped for two seconds out of every ten: 0 at idle, 1 at the
// top of a blip, with a smooth rise and fall so successive polls see it move.
double blip(double ms) {
    const double inCycle = std::fmod(ms, 10000.0);
    if (inCycle < 6000.0 || inCycle > 8000.0) return 0.0;
    return std::sin((inCycle - 6000.0) / 2000.0 * 3.14159265358979);
}

// Coolant that warms from 20 to 90 degrees over the first five minutes.
ValueFn warmingCoolant() {
    return [](double ms) {
        const double c = 20.0 + 70.0 * std::min(1.0, ms / 300000.0);
        return std::vector<std::uint8_t>{clampByte(c + 40.0)};
    };
}

ValueFn engineSpeed(double idleRpm, double topRpm) {
    return [=](double ms) { return word((idleRpm + (topRpm - idleRpm) * blip(ms)) * 4.0); };
}

ValueFn followsBlip(double idle, double top) {
    return [=](double ms) {
        return std::vector<std::uint8_t>{clampByte(idle + (top - idle) * blip(ms))};
    };
}

ValueFn wordFollowsBlip(double idle, double top) {
    return [=](double ms) { return word(idle + (top - idle) * blip(ms)); };
}

// A narrow-band oxygen sensor switching between lean and rich about once a second: A in
// units of 5 mV, B the short-term trim of that bank (0xFF: not used for trim).
ValueFn switchingOxygen(double phaseMs) {
    return [=](double ms) {
        const double volts = 0.45 + 0.4 * std::sin((ms + phaseMs) / 1000.0 * 2 * 3.14159265358979);
        return std::vector<std::uint8_t>{clampByte(volts / 0.005), 0xFF};
    };
}

// The readings both petrol cars share: PID -> value.
void addPetrolReadings(Vehicle& v) {
    v.mode1Values[0x04] = followsBlip(64, 140);  // load 25 % .. 55 %
    v.mode1Values[0x05] = warmingCoolant();
    v.mode1Values[0x06] = fixedValue({0x82});   // short-term trim +1.6 %
    v.mode1Values[0x07] = fixedValue({0x7E});   // long-term trim -1.6 %
    v.mode1Values[0x0B] = followsBlip(33, 70);  // manifold pressure, kPa
    v.mode1Values[0x0C] = engineSpeed(780, 3200);
    v.mode1Values[0x0D] = fixedValue({0x00});          // standing still
    v.mode1Values[0x0E] = followsBlip(148, 180);       // advance 10 .. 26 degrees
    v.mode1Values[0x0F] = fixedValue({65});            // intake air 25 degrees
    v.mode1Values[0x10] = wordFollowsBlip(350, 1800);  // air flow 3.5 .. 18 g/s
    v.mode1Values[0x11] = followsBlip(38, 90);         // throttle 15 % .. 35 %
    v.mode1Values[0x14] = switchingOxygen(0);
    v.mode1Values[0x15] = fixedValue({0x8C, 0xFF});  // downstream sensor, steady 0.7 V
    v.mode1Values[0x1C] = fixedValue({6});           // EOBD
}

}  // namespace

ValueFn fixedValue(std::vector<std::uint8_t> bytes) {
    return [bytes = std::move(bytes)](double) { return bytes; };
}

std::array<std::uint8_t, 8> supportBitmaps(const std::set<std::uint8_t>& pids) {
    std::array<std::uint8_t, 8> bytes{};
    bool beyond20 = false;
    for (const std::uint8_t pid : pids) {
        if (pid < 0x01 || pid > 0x40) continue;
        const int n = pid - 1;
        bytes[n / 8] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
        beyond20 = beyond20 || pid > 0x20;
    }
    // A car announces PID 20 whenever it has anything to say about PIDs 21..40.
    if (beyond20) bytes[3] |= 0x01;
    return bytes;
}

Vehicle petrolIso9141() {
    Vehicle v;
    v.name = "petrol";
    v.protocolMask = 1;
    v.mode1Pids = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x0B, 0x0C,
                   0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15, 0x1C};
    addPetrolReadings(v);
    v.storedCodes = {0x0100};  // P0100 air flow circuit
    v.milOn = true;
    v.freezeCode = 0x0100;
    v.freezePids = {0x02, 0x04, 0x05, 0x0C, 0x0D, 0x11};
    v.freezeValues = {
        {0x04, {0x80}}, {0x05, {0x78}}, {0x0C, {0x1A, 0xF8}}, {0x0D, {0x37}}, {0x11, {0x40}}};
    v.pendingCodes = {0x0171};  // system too lean, not yet confirmed
    v.vin = "VF7PETROL0M000042";
    v.calibrationIds = {"PETROL-ECU-0106"};
    v.responseUs = 30000;  // ISO 9141-2 answers within its 25..50 ms window
    return v;
}

Vehicle dieselCan29() {
    Vehicle v;
    v.name = "diesel";
    v.protocolMask = 512;
    v.mode1Pids = {0x01, 0x02, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x0F,
                   0x10, 0x11, 0x1C, 0x22, 0x23, 0x2C, 0x2F, 0x33};
    v.mode1Values[0x04] = followsBlip(40, 120);
    v.mode1Values[0x05] = warmingCoolant();
    v.mode1Values[0x0B] = followsBlip(101, 160);  // boost pressure, kPa absolute
    v.mode1Values[0x0C] = engineSpeed(820, 2800);
    v.mode1Values[0x0D] = fixedValue({0x00});
    v.mode1Values[0x0F] = fixedValue({58});  // intake air 18 degrees
    v.mode1Values[0x10] = wordFollowsBlip(1200, 4500);
    v.mode1Values[0x11] = followsBlip(0, 60);
    v.mode1Values[0x1C] = fixedValue({6});
    v.mode1Values[0x22] = wordFollowsBlip(3800, 5000);   // feed pressure 3.0 .. 4.0 bar
    v.mode1Values[0x23] = wordFollowsBlip(2800, 12000);  // rail pressure 280 .. 1200 bar
    v.mode1Values[0x2C] = followsBlip(90, 20);           // EGR closes under load
    v.mode1Values[0x2F] = fixedValue({0x9A});            // tank 60 %
    v.mode1Values[0x33] = fixedValue({99});              // 99 kPa, 29.2 inHg
    v.storedCodes = {0x0087, 0x0234, 0x0401};            // low rail pressure, overboost, EGR flow
    v.milOn = true;
    v.freezeCode = 0x0087;
    v.freezePids = {0x02, 0x04, 0x05, 0x0C, 0x0D, 0x23};
    v.freezeValues = {
        {0x04, {0xE0}}, {0x05, {0x7D}}, {0x0C, {0x3A, 0x98}}, {0x0D, {0x5A}}, {0x23, {0x07, 0xD0}}};
    // Compression ignition: misfire, fuel, components, NMHC catalyst, NOx aftertreatment,
    // boost pressure, exhaust gas sensor, particulate filter and EGR; NOx and filter not
    // complete.
    v.readiness = {0x0F, 0xEB, 0x42};
    v.vin = "WDB9066331S000087";
    v.calibrationIds = {"DIESEL-CAL-4711", "DIESEL-TCM-0815"};
    v.responseUs = 8000;  // CAN answers within a few milliseconds
    return v;
}

Vehicle j1850AllPids() {
    Vehicle v;
    v.name = "j1850";
    v.protocolMask = 32;
    v.mode1Pids = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                   0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15,
                   0x18, 0x19, 0x1C, 0x20, 0x22, 0x23, 0x2C, 0x2F, 0x33};
    addPetrolReadings(v);
    v.mode1Values[0x08] = fixedValue({0x80});
    v.mode1Values[0x09] = fixedValue({0x84});
    v.mode1Values[0x0A] = fixedValue({0x64});  // fuel pressure 3.00 bar
    v.mode1Values[0x0D] = fixedValue({0x32});  // 50 km/h
    v.mode1Values[0x18] = switchingOxygen(250);
    v.mode1Values[0x19] = fixedValue({0x88, 0xFF});
    v.mode1Values[0x1C] = fixedValue({1});           // OBD II
    v.mode1Values[0x22] = fixedValue({0x0E, 0xD5});  // rail over manifold 3.0 bar
    v.mode1Values[0x23] = fixedValue({0x00, 0x1E});  // rail 3 bar
    v.mode1Values[0x2C] = fixedValue({0x33});
    v.mode1Values[0x2F] = fixedValue({0x80});
    v.mode1Values[0x33] = fixedValue({101});  // 101 kPa, 29.8 inHg
    v.storedCodes = {0x0300, 0x0171};         // random misfire, system too lean
    v.milOn = true;
    v.freezeCode = 0x0300;
    v.freezePids = v.mode1Pids;
    for (const std::uint8_t pid : v.freezePids) {
        const auto found = v.mode1Values.find(pid);
        if (found != v.mode1Values.end()) v.freezeValues[pid] = found->second(0);
    }
    v.responseUs = 12000;
    return v;
}

Vehicle noCar() {
    Vehicle v;
    v.name = "nocar";
    v.protocolMask = 0;
    return v;
}

Vehicle sevenCodes() {
    Vehicle v = petrolIso9141();
    v.name = "sevencodes";
    v.storedCodes = {0x0100, 0x0171, 0x0300, 0x0301, 0x0420, 0x0442, 0x0505};
    v.pendingCodes = {0x0302, 0x0455};
    v.readiness = {0x17, 0x65, 0x25};  // misfire, catalyst, evaporative system, oxygen sensor
    return v;
}

Vehicle everyByte() {
    Vehicle v;
    v.name = "bytes";
    std::uint8_t next = 0;
    for (std::uint8_t pid = 0x03; pid <= 0x37; ++pid) {
        if (pid == 0x20) continue;  // the support bitmap of 21..40
        std::vector<std::uint8_t> value;
        for (int i = 0; i < 5; ++i) value.push_back(next++);
        v.mode1Pids.insert(pid);
        v.mode1Values[pid] = fixedValue(value);
    }
    v.responseUs = 5000;
    return v;
}

bool vehicleByName(const std::string& name, Vehicle& out) {
    if (name == "petrol")
        out = petrolIso9141();
    else if (name == "diesel")
        out = dieselCan29();
    else if (name == "j1850")
        out = j1850AllPids();
    else if (name == "nocar")
        out = noCar();
    else if (name == "bytes")
        out = everyByte();
    else if (name == "sevencodes")
        out = sevenCodes();
    else
        return false;
    return true;
}

}  // namespace sim
