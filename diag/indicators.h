// The malfunction lamp and the freeze-frame marker of the menu area. Each is a picture in a
// raised frame, and the frame never shows without its picture.
#pragma once

class TForm1;

void showLamp(TForm1& form, bool lit);
void showFreezeMarker(TForm1& form, bool stored);
