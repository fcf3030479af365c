#include "indicators.h"

#include <QFrame>
#include <QLabel>

#include "context.h"

void showLamp(diag::Screen& screen, bool lit) {
    screen.mil->setVisible(lit);
    screen.mili->setVisible(lit);
}

void showFreezeMarker(diag::Screen& screen, bool stored) {
    screen.ffz->setVisible(stored);
    screen.ffzi->setVisible(stored);
}
