// The byte port the box commands talk through: the real serial port, or the simulator.
#pragma once

#include <cstdint>

class BytePort {
public:
    virtual ~BytePort() = default;

    // Opens COM<index + 1>; index 0..7. Reports "no port" itself when the open fails.
    virtual void openPort(std::uint8_t index) = 0;
    // Discards bytes waiting to go out, then bytes received and not yet read.
    virtual void purgePort() = 0;
    virtual void writeByte(std::uint8_t b) = 0;
    // Waits at most timeoutMs for one byte. No byte, for any reason: timedOut() true, result 0.
    virtual std::uint8_t readByte(std::uint16_t timeoutMs) = 0;
    virtual void closePort() = 0;
    // Sets the speed of the open line in bits per second, 8 data bits, no parity. The open
    // sets 9600, the box's speed; an ELM327 adapter listens at one of several others. False
    // when no port is open or the port cannot take that speed (the line is then as before).
    virtual bool setSpeed(std::uint32_t baud) = 0;
    // True when the port is open and its line has neither hung up nor failed.
    virtual bool portHealthy() = 0;
    // Closes whatever is open and opens COM<index + 1> again, quietly: no "no port" message
    // when it fails (the caller's own screen says so). For a cable pulled and plugged back.
    virtual void reopenPort(std::uint8_t index) = 0;
    // True when the last readByte got no byte.
    virtual bool timedOut() const = 0;
};
