// The screen steps of the diagnostic states, one function per state of the tick.
// Each takes the main window, which holds the controls, the screen state and the link.
#pragma once

class TForm1;

namespace diag {

// Menu text groups of the diagnostic screens; the start, connect and no-connection screens
// show groups 1 to 3.
inline constexpr int demoMenuGroup = 4;
inline constexpr int waitingMenuGroup = 5;  // while the supported PIDs are read
inline constexpr int freezeMenuGroup = 6;   // the freeze frame, live and demo alike

// Connection and identification.
void connectStep(TForm1& form);        // 20
void identifyStep(TForm1& form);       // 40
void supportedPidsStep(TForm1& form);  // 41

// Live data.
void liveLayoutStep(TForm1& form);  // 42
void pollStep(TForm1& form);        // 50

// Trouble codes.
void readCodesStep(TForm1& form);   // 43
void clearCodesStep(TForm1& form);  // 45

// Freeze frame.
void freezeBitmapsStep(TForm1& form);  // 141
void freezeLayoutStep(TForm1& form);   // 142
void freezeWaitStep(TForm1& form);     // 143

// Demo.
void demoScreenStep(TForm1& form);  // 100
void demoValuesStep(TForm1& form);  // 101
void demoFreezeStep(TForm1& form);  // 102
void demoCodeStep(TForm1& form);    // 110
// The Clear button while the demo runs.
void demoClear(TForm1& form);

}  // namespace diag
