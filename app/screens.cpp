#include "screens.h"

#include <QFrame>
#include <QPushButton>

#include "controls/dmatrix.h"
#include "diag/context.h"
#include "diag/history.h"
#include "diag/indicators.h"

const std::array<std::string_view, 4> bannerLines{
    "   TARVIKSCAN PLUS  ",
    "********************",
    " v 1.0.2  EOBD/OBD2 ",
    "  VEHICLE  TESTER   ",
};

namespace {

// Menu text groups of the three menu screens; the diagnostic screens show groups 4 to 6.
constexpr int startMenuGroup = 1;
constexpr int connectMenuGroup = 2;
constexpr int noConnectionMenuGroup = 3;

void showInformationFields(diag::Screen& screen, bool visible) {
    for (QFrame* p : screen.infoPanels) p->setVisible(visible);
}

void showOkAndBack(diag::Screen& screen) {
    screen.tamam->show();
    screen.geri->show();
}

}  // namespace

void bannerStep(diag::StepContext& context) {
    diag::Screen& screen = context.screen;
    context.state.screenState = ScreenState::menuTexts;
    screen.Panel3->hide();
    diag::setMenuColor(screen, clLime);
    for (std::size_t i = 0; i < bannerLines.size(); ++i)
        screen.menuLines[i]->setValue(std::string(bannerLines[i]));
    // The pause blocks the event loop, so the banner must be on screen before it starts.
    diag::repaintNow(screen);
    context.sleep(bannerPauseMs);
}

void startScreenStep(diag::StepContext& context) {
    diag::Screen& screen = context.screen;
    context.state.demoMode = false;
    // Live data and the demo each begin their history afresh.
    context.history.clear();
    screen.tamam->show();
    screen.geri->hide();
    screen.Panel3->hide();
    diag::setMenuColor(screen, clLime);
    showInformationFields(screen, false);
    diag::showMenuGroup(context, startMenuGroup);
    for (TDotMatrix5x7* field : {screen.pro, screen.cip, screen.motor, screen.tip})
        field->setValue(" ");
    showLamp(screen, false);
    showFreezeMarker(screen, false);
}

void connectScreenStep(diag::StepContext& context) {
    diag::Screen& screen = context.screen;
    showOkAndBack(screen);
    diag::setMenuColor(screen, clLime);
    showInformationFields(screen, true);
    diag::showMenuGroup(context, connectMenuGroup);
    showFreezeMarker(screen, false);
}

void noConnectionStep(diag::StepContext& context) {
    showOkAndBack(context.screen);
    diag::setMenuColor(context.screen, clRed);
    diag::showMenuGroup(context, noConnectionMenuGroup);
}
