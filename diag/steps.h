// The screen steps of the diagnostic states, one function per state of the tick. Each works
// on its context: the controls it touches, the screen state and the link.
#pragma once

namespace diag {

struct StepContext;

// Menu text groups of the diagnostic screens; the start, connect and no-connection screens
// show groups 1 to 3.
inline constexpr int demoMenuGroup = 4;
inline constexpr int waitingMenuGroup = 5;  // while the supported PIDs are read
inline constexpr int freezeMenuGroup = 6;   // the freeze frame, live and demo alike

// Connection and identification.
void connectStep(StepContext& context);        // ScreenState::connecting
void identifyStep(StepContext& context);       // ScreenState::identify
void supportedPidsStep(StepContext& context);  // ScreenState::supportedPids

// Live data.
void liveLayoutStep(StepContext& context);  // ScreenState::liveLayout
void pollStep(StepContext& context);        // ScreenState::livePoll

// Trouble codes.
void readCodesStep(StepContext& context);   // ScreenState::readCodes
void clearCodesStep(StepContext& context);  // ScreenState::clearCodes

// Freeze frame.
void freezeBitmapsStep(StepContext& context);  // ScreenState::freezeBitmaps
void freezeLayoutStep(StepContext& context);   // ScreenState::freezeLayout
void freezeWaitStep(StepContext& context);     // ScreenState::freezeShown

// Demo.
void demoScreenStep(StepContext& context);  // ScreenState::demoScreen
void demoValuesStep(StepContext& context);  // ScreenState::demoValues
void demoFreezeStep(StepContext& context);  // ScreenState::demoFreeze
void demoCodeStep(StepContext& context);    // ScreenState::demoCode
// The Clear button while the demo runs.
void demoClear(StepContext& context);

}  // namespace diag
