/*
 * Shows or hides the lamp and freeze-frame widgets in pairs.
 */
#include "indicators.h"

#include <QFrame>
#include <QLabel>

#include "context.h"

void showLamp(diag::Screen& screen, bool lit) {
    screen.mil->setVisible(lit);
    screen.mili->setVisible(lit);
    // Undoes the disabling left by showLampUnknown, which a change of visibility alone would keep.
    screen.mili->setEnabled(true);
}

void showLampUnknown(diag::Screen& screen) {
    screen.mil->show();
    screen.mili->show();
    screen.mili->setEnabled(false);
}

void showFreezeMarker(diag::Screen& screen, bool stored) {
    screen.ffz->setVisible(stored);
    screen.ffzi->setVisible(stored);
}
