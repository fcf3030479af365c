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
    // True when the last readByte got no byte.
    virtual bool timedOut() const = 0;
    // False when the port is not open or the line reports an error (a cable pulled out).
    virtual bool portHealthy() = 0;
    // Closes the port and opens COM<index + 1> again, without the "no port" message.
    virtual void reopenPort(std::uint8_t index) = 0;
};
