// A vehicle behind the simulated interface box: what it supports, what it answers, what it
// has stored. Plain data, so a test builds its own car by changing a ready-made one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

// The value bytes of a mode 1 PID at a moment of the virtual clock (milliseconds since the
// box was made), so readings can move: an idling engine that revs, a warming coolant.
using ValueFn = std::function<std::vector<std::uint8_t>(double ms)>;

// A value that never changes.
ValueFn fixedValue(std::vector<std::uint8_t> bytes);

struct Vehicle {
    std::string name;

    // What the box reports for commands 5, 4 and 6. protocolMask 0: no car found.
    std::uint16_t protocolMask = 1;
    std::uint16_t firmwareVersion = 106;  // hundredths: 106 is 1.06
    std::uint16_t chipNumber = 2600;      // sent as H = high byte, L = low byte
    bool loneChipByte = false;            // an older chip answers command 6 with one byte 6

    // Mode 1: supported PIDs 0x01..0x40. The bitmaps of PIDs 00 and 20 are built from this
    // set (the bit of PID 20 is set when a PID above 0x20 is supported); PID 01 and 02 answers
    // are built from the stored codes, the lamp and the freeze frame below.
    std::set<std::uint8_t> mode1Pids;
    std::map<std::uint8_t, ValueFn> mode1Values;  // PID -> value bytes (A, B, ...)

    // Stored trouble codes, 16-bit each (0x0100 is P0100), and the malfunction lamp.
    std::vector<std::uint16_t> storedCodes;
    bool milOn = false;
    // Codes of the current or last drive cycle that have not lit the lamp (mode 7).
    std::vector<std::uint16_t> pendingCodes;
    // Bytes B, C and D of PID 01: the readiness monitors (SAE J1979). B bit 3 set: a
    // compression ignition engine. The default: a spark ignition engine with misfire, fuel
    // and component monitors, catalyst, evaporative system, oxygen sensor and its heater,
    // all complete.
    std::array<std::uint8_t, 3> readiness{0x07, 0x65, 0x00};
    // Mode 9: the VIN (info type 02) and calibration IDs (04); the car supports each info
    // type it has a value for, and mode 9 not at all without any.
    std::string vin;
    std::vector<std::string> calibrationIds;
    // The engine runs: the car refuses to clear its codes (7F 04 22, conditions not correct).
    bool engineRunning = false;

    // Freeze frame: the code that stored it (PID 02; 0 = none), the PIDs it holds (its
    // bitmaps of PIDs 00 and 20 are built from this set) and their stored value bytes.
    std::uint16_t freezeCode = 0;
    std::set<std::uint8_t> freezePids;
    std::map<std::uint8_t, std::vector<std::uint8_t>> freezeValues;

    // Time from the request reaching the car to its answer reaching the box.
    std::uint32_t responseUs = 30000;

    // How the engine takes a mode 1 request of several PIDs on CAN (SAE J1979 allows up to
    // six): all it supports answered in one message, as engines do; only the first PID
    // answered; or no answer at all, as some engines do. On the older buses such a request
    // is never answered.
    enum class SeveralPids { answered, firstOnly, ignored };
    SeveralPids severalPids = SeveralPids::answered;

    // The byte that fills a CAN frame's unused data bytes. ECUs differ: 00, 55, AA and CC
    // are all common.
    std::uint8_t canFiller = 0x00;

    // The ignition is switched off once the car has heard this many OBD requests: from then
    // on no control unit answers (0: it stays on). requestsHeard counts them.
    std::size_t ignitionOffAfter = 0;
    std::size_t requestsHeard = 0;
};

// The eight support bytes of PIDs 01..20 (bytes 0..3) and 21..40 (bytes 4..7) for a set.
std::array<std::uint8_t, 8> supportBitmaps(const std::set<std::uint8_t>& pids);

// Ready-made cars (chip 2600, firmware 1.06).
Vehicle petrolIso9141();  // ISO 9141-2, petrol, stored P0100 with the lamp on and a freeze frame
Vehicle dieselCan29();    // CAN 29-bit 500 kbit/s, diesel: fuel rail PIDs 22/23, no O2 sensors
Vehicle j1850AllPids();   // J1850 VPWM with every PID the tester reads, both bitmaps
Vehicle noCar();          // a box on the bench: protocol word 0, the car never answers
// ISO 9141-2 petrol car with seven stored codes (three K-line frames; on CAN, with another
// protocol word, an answer of several frames), two pending codes, monitors not complete.
Vehicle sevenCodes();
// A line check on ISO 9141-2: mode 1 PIDs 03..1F and 21..37, in that order, answer five bytes
// each, 00 01 02 03 04, then 05 .. 09, and so on: every byte value 00..FF as frame data.
Vehicle everyByte();

// "petrol", "diesel", "j1850", "nocar", "bytes", "sevencodes"; false for an unknown name.
bool vehicleByName(const std::string& name, Vehicle& out);

}  // namespace sim
