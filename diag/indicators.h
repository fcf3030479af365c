// The malfunction lamp and the freeze-frame marker of the menu area. Each is a picture in a
// raised frame, and the frame never shows without its picture.
#pragma once

namespace diag {
struct Screen;
}

void showLamp(diag::Screen& screen, bool lit);
void showFreezeMarker(diag::Screen& screen, bool stored);
