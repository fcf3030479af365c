#include "screens.h"

#include <QLabel>

#include "Unit1.h"
#include "diag/indicators.h"

const std::array<std::string_view, 4> bannerLines{
    "   TARVIKSCAN PLUS  ",
    "********************",
    " v 1.0.2  EOBD/OBD2 ",
    "  VEHICLE  TESTER   ",
};

namespace {

void showInformationFields(TForm1& form, bool visible) {
    for (QFrame* p : {form.motp, form.prop, form.tipp, form.chipp}) p->setVisible(visible);
}

void showOkAndBack(TForm1& form) {
    form.tamam->show();
    form.geri->show();
}

}  // namespace

void bannerStep(TForm1& form) {
    form.state.screenState = 1;
    form.Panel3->hide();
    form.setMenuColor(clLime);
    const auto lines = form.menuDisplays();
    for (std::size_t i = 0; i < bannerLines.size(); ++i)
        lines[i]->setValue(std::string(bannerLines[i]));
    // The pause blocks the event loop, so the banner must be on screen before it starts.
    form.repaintNow();
    form.sleep(bannerPauseMs);
}

void startScreenStep(TForm1& form) {
    form.state.demoMode = false;
    form.tamam->show();
    form.geri->hide();
    form.Panel3->hide();
    form.setMenuColor(clLime);
    showInformationFields(form, false);
    form.showMenuGroup(1);
    for (TDotMatrix5x7* field : {form.pro, form.cip, form.motor, form.tip}) field->setValue(" ");
    showLamp(form, false);
    showFreezeMarker(form, false);
}

void connectScreenStep(TForm1& form) {
    showOkAndBack(form);
    form.setMenuColor(clLime);
    showInformationFields(form, true);
    form.showMenuGroup(2);
    showFreezeMarker(form, false);
}

void noConnectionStep(TForm1& form) {
    showOkAndBack(form);
    form.setMenuColor(clRed);
    form.showMenuGroup(3);
}
