// A main window on the simulated box, past its start-up, with the helpers that the tests of
// the connection, layout and poll screens share.
#pragma once

#include <QCheckBox>
#include <QPoint>
#include <initializer_list>
#include <set>
#include <string>

#include "support/form_fixture.h"

class CarFixture : public FormFixture {
protected:
    CarFixture() { loadMenuTexts(); }

    void useCar(sim::Vehicle vehicle) { box.vehicle() = std::move(vehicle); }

    // Start screen, OK, connect screen, OK: the connection runs from the next tick on.
    void pressOkToConnect() {
        runTicks(1);
        form->tamamclick();
        runTicks(1);
        form->tamamclick();
    }
    // Connect, identify, read the bitmaps and lay out the panels: on the live data screen.
    void connect() {
        pressOkToConnect();
        runTicks(4);
    }

    // Poll passes on their own, on bitmaps the test chooses.
    void pollWith(std::initializer_list<std::uint8_t> pids) {
        form->state.supportedPids = sim::supportBitmaps(std::set<std::uint8_t>(pids));
        goToState(50);
        runTicks(1);
    }

    ValuePanel& panelOf(PanelId id) { return form->panel(id); }
    std::string shown(PanelId id) { return form->panel(id).display->Value(); }
    void show(PanelId id, const std::string& text) { form->panel(id).display->setValue(text); }
    bool placed(PanelId id) { return !form->panel(id).panel->isHidden(); }
    QPoint where(PanelId id) { return form->panel(id).panel->pos(); }
    void tick(PanelId id, bool on) { form->panel(id).check->setChecked(on); }

    bool lampShown() { return !form->mil->isHidden() && !form->mili->isHidden(); }
    bool lampHidden() { return form->mil->isHidden() && form->mili->isHidden(); }
    bool markerShown() { return !form->ffz->isHidden() && !form->ffzi->isHidden(); }
    bool markerHidden() { return form->ffz->isHidden() && form->ffzi->isHidden(); }
};
