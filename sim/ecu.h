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

// The frame families of the buses a car answers on.
enum class Bus { j1850Pwm, j1850Vpwm, iso9141, kwp2000, can11, can29 };

// A message in a frame of an older bus (not CAN): the header with the unit's address as its
// source, the message, then the frame check (ISO 9141-2 and KWP2000 the sum of the bytes,
// SAE J1850 a CRC-8: polynomial x^8 + x^4 + x^3 + x^2 + 1, start 0xFF, inverted).
std::vector<std::uint8_t> lineFrame(Bus bus, const Message& message, std::uint8_t address);

// The eight data bytes of an ISO 15765-2 single frame: the length, the message (seven bytes
// at most), then `filler` in the unused bytes.
std::vector<std::uint8_t> canSingleFrame(const Message& message, std::uint8_t filler);

}  // namespace sim
