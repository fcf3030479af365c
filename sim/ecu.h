// What the car's control units answer to an OBD request: messages from the service byte on
// (mode + 0x40), before a bus frames them.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/vehicle.h"

namespace sim {

using Message = std::vector<std::uint8_t>;

// The engine's answer to a request (mode first, then its bytes: 01 0C, 02 0C 00, 03, 04) at
// ms on the car's clock; none when it gives no answer. Mode 3: on CAN one message, the count
// of stored codes and then every code; on the older buses three codes a message, the last
// one zero-padded (one message of zero codes when none is stored). Mode 4 clears the codes,
// the lamp and the freeze frame.
std::vector<Message> engineMessages(Vehicle& v, const std::vector<std::uint8_t>& request, bool can,
                                    double ms);

// A second control unit (the gearbox): it announces PIDs 01 and 0D, reports the car's speed,
// stores no codes, and has no freeze frame.
std::vector<Message> gearboxMessages(const Vehicle& v, const std::vector<std::uint8_t>& request,
                                     bool can, double ms);

// Frame checks of the older buses: ISO 9141-2 and KWP2000 the sum of the bytes, SAE J1850
// a CRC-8 (polynomial x^8 + x^4 + x^3 + x^2 + 1, start 0xFF, inverted).
std::uint8_t sumCheck(const std::vector<std::uint8_t>& bytes);
std::uint8_t j1850Crc(const std::vector<std::uint8_t>& bytes);

}  // namespace sim
