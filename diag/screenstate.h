// The screens of the tester and the steps between them: every value screenState takes.
// Each state's number is written here once and nowhere else.
#pragma once

#include <cstdint>

// A state whose tick has no step waits for a click (noVehicle, codesShown, demoFreezeShown,
// demoPageShown).
enum class ScreenState : std::uint16_t {
    banner = 0,             // the program's name, then a pause
    menuTexts = 1,          // reads menutexts.txt and opens the chosen port
    startScreen = 5,        // OK leads to the connect screen
    connectScreen = 10,     // OK connects
    connecting = 20,        // asks for the box and its identity
    noConnection = 21,      // the red screen: no box; OK starts the demo
    noVehicle = 30,         // waits: the box answered but found no car; Back to the start
    identify = 40,          // protocol name and OBD standard
    supportedPids = 41,     // reads the supported-PID bitmaps
    liveLayout = 42,        // places the panels of the supported readings
    readCodes = 43,         // reads and lists the stored trouble codes
    codesShown = 44,        // waits: the codes are listed
    clearCodes = 45,        // clears the codes, then the live screen again (stays on the
                            // codes, saying why, when the car does not clear them)
    readPage = 46,          // reads the page the page button opened
    showCodes = 47,         // shows the next codes of the page read
    livePoll = 50,          // one pass over the readings per tick
    demoScreen = 100,       // the demo's identity and panels
    demoValues = 101,       // the demo's random readings
    demoFreeze = 102,       // the demo's freeze frame
    demoFreezeShown = 103,  // waits: the demo's freeze frame is shown
    demoCode = 110,         // the demo's trouble code
    demoPage = 111,         // shows a page of the demo's trouble-code panel
    demoPageShown = 112,    // waits: the demo's page is shown
    freezeBitmaps = 141,    // reads the freeze frame's supported-PID bitmaps
    freezeLayout = 142,     // places and reads the stored readings
    freezeShown = 143,      // the freeze frame is shown; lamp and marker stay hidden
};
