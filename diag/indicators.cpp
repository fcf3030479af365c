#include "indicators.h"

#include "app/Unit1.h"

void showLamp(TForm1& form, bool lit) {
    form.mil->setVisible(lit);
    form.mili->setVisible(lit);
}

void showFreezeMarker(TForm1& form, bool stored) {
    form.ffz->setVisible(stored);
    form.ffzi->setVisible(stored);
}
