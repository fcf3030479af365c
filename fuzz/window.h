// The main window for the fuzz targets that drive its steps: no port behind it, boxes that
// close at once, no pauses, and a timer that never ticks on its own.
#pragma once

#include <cstdint>
#include <string>

#include "app/Unit1.h"

namespace fuzzsupport {

class NoPort : public BytePort {
public:
    void openPort(std::uint8_t) override {}
    bool setSpeed(std::uint32_t) override { return true; }
    void purgePort() override {}
    void writeByte(std::uint8_t) override {}
    std::uint8_t readByte(std::uint16_t) override { return 0; }
    void closePort() override {}
    bool timedOut() const override { return true; }
    bool portHealthy() override { return false; }
    void reopenPort(std::uint8_t) override {}
};

class NoMessages : public UserMessages {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
};

// Made on first use, after startQt().
inline TForm1& form() {
    static NoPort port;
    static NoMessages messages;
    static TForm1 window(
        port, [](int) {}, messages);
    window.Timer1->stop();
    return window;
}

}  // namespace fuzzsupport
