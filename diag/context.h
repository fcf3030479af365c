// What a step works on: the controls it touches, the shared state, the link to the box, the
// pause and the message boxes, handed to every step as one context. The window owns all of
// them and fills the context once, after it has built its controls; a step sees nothing else
// of the window. A new need of the steps is a new member here, filled in one place.
#pragma once

#include <array>

#include "controls/ledtypes.h"
#include "link/Unit3.h"
#include "panels.h"
#include "state.h"
#include "userio.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class TDotMatrix5x7;
class TTrend;
class LiveHistory;

namespace diag {

// The controls the screens change, under the window's short names for them.
struct Screen {
    QWidget* window = nullptr;  // Form1: repainted at once where a step must be seen
    QFrame* Panel3 = nullptr;   // the value area

    // Menu area.
    std::array<TDotMatrix5x7*, 4> menuLines{};  // dis1..dis4, top to bottom
    QFrame* mil = nullptr;                      // the lamp's frame
    QLabel* mili = nullptr;                     // the lamp
    QFrame* ffz = nullptr;                      // the freeze-frame marker's frame
    QLabel* ffzi = nullptr;                     // the freeze-frame marker
    QPushButton* tamam = nullptr;               // OK
    QPushButton* geri = nullptr;                // Back
    std::array<QFrame*, 4> infoPanels{};        // prop, tipp, motp, chipp
    TDotMatrix5x7* pro = nullptr;               // protocol
    TDotMatrix5x7* tip = nullptr;               // OBD standard
    TDotMatrix5x7* motor = nullptr;             // fuel
    TDotMatrix5x7* cip = nullptr;               // chip and firmware

    // Value area.
    std::array<ValuePanel, panelCount> panels{};
    QFrame* dtc = nullptr;                     // the trouble code panel
    std::array<TDotMatrix5x7*, 3> codeRows{};  // ekd1..ekd3
    TDotMatrix5x7* statusRow = nullptr;        // ekd4: which codes, a page's title, a refusal
    QPushButton* pageButton = nullptr;         // turns the panel's pages
    QFrame* cdtc = nullptr;                    // the freeze frame's code panel
    TDotMatrix5x7* cdtcd = nullptr;            // its code
    TTrend* trend = nullptr;                   // a reading's trend, over the panels

    ValuePanel& panel(PanelId id) { return panels[static_cast<std::size_t>(id)]; }
};

struct StepContext {
    Screen& screen;
    AppState& state;
    BoxLink& link;
    Sleeper& sleep;
    UserMessages& messages;
    const MsClock& clock;  // milliseconds, for the readings' history
    LiveHistory& history;  // the last minute of every reading
};

// Shows menu text group 1..6 on dis1..dis4.
void showMenuGroup(StepContext& context, int group);
// Sets the on colour of dis1..dis4.
void setMenuColor(Screen& screen, TColor color);
// Repaints the whole window at once, inside a tick.
void repaintNow(Screen& screen);

}  // namespace diag
