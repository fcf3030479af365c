// What the steps use to talk to the user and to wait: the program's modal boxes and the
// blocking pause. The program supplies the desktop's; a test supplies recording doubles.
#pragma once

#include <functional>
#include <string>

#include "link/Unit3.h"

// Blocks the GUI thread for the given milliseconds (the banner and demo pauses).
using Sleeper = std::function<void(int ms)>;

// The modal boxes of the program. Both return when the user has closed the box.
class UserMessages {
public:
    virtual ~UserMessages() = default;
    // A plain message with one OK button ("no port").
    virtual void showMessage(const std::string& text) = 0;
    // The error box of a failed step: stop icon, program title, text ending in a full stop.
    virtual void showError(const std::string& text) = 0;

    // The port's messages ("no port") reach the user through showMessage: the one way any
    // port, real or simulated, speaks to the user.
    MessageSink portMessages() {
        return [this](const std::string& text) { showMessage(text); };
    }
};
