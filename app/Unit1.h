// TForm1: the one main window, its controls, the 100 ms tick and the click handlers.
#pragma once

#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

#include "clicklabel.h"
#include "controls/Seven.h"
#include "controls/dmatrix.h"
#include "controls/trend.h"
#include "diag/context.h"
#include "diag/history.h"
#include "diag/panels.h"
#include "diag/state.h"
#include "diag/userio.h"
#include "link/Unit3.h"
#include "waits.h"

class TForm1 : public QWidget {
    Q_OBJECT
    // The box is reached through it, so it is built before the link.
    PaintingPort paintingPort_;

public:
    TForm1(BytePort& port, Sleeper sleeper, UserMessages& messages, QWidget* parent = nullptr);
    ~TForm1() override;

    // Event handlers.
    void ontimer();
    void tamamclick();
    void gericlick();
    void onmiliclk();
    void geributonclick();
    void silbutonclick();
    void cikClick();
    void onffziclick();
    void ileributonclick();
    void ondtccountclick();
    // A click on a reading's display opens its trend; a click on the trend closes it.
    void ondisplayclick(PanelId id);
    void ontrendclick();

    // Shared state of the screens and the link results.
    AppState state;
    BoxLink link;
    Sleeper sleep;
    UserMessages& messages;
    // Milliseconds of the readings' history (tests set the simulator's clock).
    MsClock clock = steadyMs;
    LiveHistory history;

    // What the steps see of the window: filled once the controls are built.
    diag::StepContext& context() { return context_; }

    ValuePanel& panel(PanelId id) { return panels[static_cast<std::size_t>(id)]; }
    // The four lines of the menu display, top to bottom.
    std::array<TDotMatrix5x7*, 4> menuDisplays() const { return {dis1, dis2, dis3, dis4}; }
    // Sets the on colour of dis1..dis4.
    void setMenuColor(TColor color);

    // Controls, under their short names (the README's glossary says what each one is).
    QTimer* Timer1 = nullptr;
    QFrame* Panel3 = nullptr;  // value area
    QFrame* Panel5 = nullptr;  // menu area

    // Menu area.
    TDotMatrix5x7 *dis1 = nullptr, *dis2 = nullptr, *dis3 = nullptr, *dis4 = nullptr;
    QFrame* mil = nullptr;
    ClickLabel* mili = nullptr;
    QFrame* ffz = nullptr;
    QPushButton *tamam = nullptr, *geri = nullptr, *cik = nullptr;
    QFrame *prop = nullptr, *tipp = nullptr, *motp = nullptr, *chipp = nullptr;
    QLabel *prot = nullptr, *obdtip = nullptr, *bendiz = nullptr, *chip = nullptr;
    TDotMatrix5x7 *pro = nullptr, *tip = nullptr, *motor = nullptr, *cip = nullptr;
    ClickLabel* ffzi = nullptr;

    // Value area.
    std::array<ValuePanel, panelCount> panels;
    QFrame* dtc = nullptr;
    TDotMatrix5x7 *ekd1 = nullptr, *ekd2 = nullptr, *ekd3 = nullptr, *ekd4 = nullptr;
    QPushButton *silbut = nullptr, *geribut = nullptr;
    QPushButton* ileribut = nullptr;  // the trouble-code panel's page button
    QFrame* cdtc = nullptr;
    QLabel* Label1 = nullptr;
    TDotMatrix5x7* cdtcd = nullptr;
    TTrend* trend = nullptr;

protected:
    // A close request from the window manager, the title bar or the desktop's session end
    // is Exit.
    void closeEvent(QCloseEvent* event) override;

private:
    diag::Screen screenView();
    void handleWaitingClicks();
    void runStep(void (*step)(TForm1&));
    // Between two slices of a wait: the window paints; while an adapter keeps the step
    // waiting, Back and Exit are taken too.
    void betweenSlices();
    bool letsThroughDuringWait(QObject* receiver);
    // Back while an adapter kept the step waiting: the step ends at once, the adapter is
    // stopped and the screen Back chose follows.
    void leaveAbandonedStep();
    // Closes the port and stops the tick: no step runs after it.
    void exitProgram();
    void requestExit();

    diag::Screen screen_;
    diag::StepContext context_;
    bool tickRunning_ = false;
    bool stepRunning_ = false;
    // Exit was asked for while a step waited; it follows when the step is over.
    bool exitRequested_ = false;
    bool exited_ = false;
    // The user's input while an adapter keeps a step waiting: Back and Exit act at once.
    InputSieve sieve_{[this](QObject* receiver) { return letsThroughDuringWait(receiver); }};
    bool inAdapterWait_ = false;
    // The screen Back chose during an adapter's wait, once the step has ended.
    std::optional<ScreenState> abandonedTo_;
};
