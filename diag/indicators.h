// The malfunction lamp and the freeze-frame marker of the menu area. Each is a picture in a
// raised frame, and the frame never shows without its picture.
#pragma once

namespace diag {
struct Screen;
}

void showLamp(diag::Screen& screen, bool lit);
// The car no longer reports the lamp: shown greyed, whatever it was, and not clickable.
void showLampUnknown(diag::Screen& screen);
void showFreezeMarker(diag::Screen& screen, bool stored);
