#include "Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "diag/codepages.h"
#include "diag/steps.h"
#include "diag/trendview.h"
#include "layout.h"
#include "menutext.h"
#include "screens.h"

namespace {

using Step = void (*)(TForm1&);

// A step of the screens sees only its context, the window's narrow view of itself.
template <void (*step)(diag::StepContext&)>
void onContext(TForm1& form) {
    step(form.context());
}

struct StateStep {
    ScreenState state;
    Step step;
};

// The states that have a step; any other value of screenState does nothing on a tick.
using enum ScreenState;
constexpr std::array<StateStep, 22> stateSteps{{
    {banner, onContext<bannerStep>},
    {menuTexts, loadMenuTextsStep},
    {startScreen, onContext<startScreenStep>},
    {connectScreen, onContext<connectScreenStep>},
    {connecting, onContext<diag::connectStep>},
    {noConnection, onContext<noConnectionStep>},
    {identify, onContext<diag::identifyStep>},
    {supportedPids, onContext<diag::supportedPidsStep>},
    {liveLayout, onContext<diag::liveLayoutStep>},
    {readCodes, onContext<diag::readCodesStep>},
    {clearCodes, onContext<diag::clearCodesStep>},
    {readPage, onContext<diag::readPageStep>},
    {showCodes, onContext<diag::showCodesStep>},
    {livePoll, onContext<diag::pollStep>},
    {demoScreen, onContext<diag::demoScreenStep>},
    {demoValues, onContext<diag::demoValuesStep>},
    {demoFreeze, onContext<diag::demoFreezeStep>},
    {demoCode, onContext<diag::demoCodeStep>},
    {demoPage, onContext<diag::demoPageStep>},
    {freezeBitmaps, onContext<diag::freezeBitmapsStep>},
    {freezeLayout, onContext<diag::freezeLayoutStep>},
    {freezeShown, onContext<diag::freezeWaitStep>},
}};

Step stepOf(ScreenState state) {
    for (const StateStep& s : stateSteps)
        if (s.state == state) return s.step;
    return nullptr;
}

constexpr int tickIntervalMs = 100;
constexpr int waitingClicksBudgetMs = 50;

// The screen Back leads to from a state; none where Back does nothing.
std::optional<ScreenState> backTarget(ScreenState state) {
    switch (state) {
        case ScreenState::connectScreen:
        case ScreenState::noConnection:
        case ScreenState::noVehicle:
        case ScreenState::livePoll:
        case ScreenState::demoValues:
            return ScreenState::startScreen;
        case ScreenState::demoFreezeShown:
            return ScreenState::demoScreen;
        // Also while the freeze frame is still being read: a car that keeps timing out
        // would otherwise hold the screen in freezeLayout for good.
        case ScreenState::freezeLayout:
        case ScreenState::freezeShown:
            return ScreenState::supportedPids;
        default:
            return std::nullopt;
    }
}

// Where Back leads while an adapter keeps the step of `state` waiting: the connect step,
// which shows Back for the adapter's waits, returns to the start screen.
std::optional<ScreenState> abandonTarget(ScreenState state) {
    if (state == ScreenState::connecting) return ScreenState::startScreen;
    return backTarget(state);
}

}  // namespace

TForm1::TForm1(BytePort& port, Sleeper sleeper, UserMessages& messages, QWidget* parent)
    : QWidget(parent),
      paintingPort_(port, [this] { betweenSlices(); }),
      link(paintingPort_),
      sleep(std::move(sleeper)),
      messages(messages),
      context_{screen_, state, link, sleep, messages, clock, history} {
    buildWindow(*this);
    screen_ = screenView();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(tickIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::ontimer);
    Timer1->start();
    // On Windows the end of the session ends the process without closing the window.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &TForm1::requestExit);
}

TForm1::~TForm1() {
    Timer1->stop();
}

diag::Screen TForm1::screenView() {
    diag::Screen s;
    s.window = this;
    s.Panel3 = Panel3;
    s.menuLines = menuDisplays();
    s.mil = mil;
    s.mili = mili;
    s.ffz = ffz;
    s.ffzi = ffzi;
    s.tamam = tamam;
    s.geri = geri;
    s.infoPanels = {prop, tipp, motp, chipp};
    s.pro = pro;
    s.tip = tip;
    s.motor = motor;
    s.cip = cip;
    s.panels = panels;
    s.dtc = dtc;
    s.codeRows = {ekd1, ekd2, ekd3};
    s.statusRow = ekd4;
    s.pageButton = ileribut;
    s.cdtc = cdtc;
    s.cdtcd = cdtcd;
    s.trend = trend;
    return s;
}

void TForm1::ontimer() {
    // The error and "no port" boxes run a nested event loop in which the timer keeps firing,
    // and the waits of a step let the window paint; those ticks, like any tick during a
    // tick, return at once.
    if (tickRunning_) return;
    // Cleared again when the tick ends, also when its step throws.
    QScopedValueRollback running(tickRunning_, true);
    handleWaitingClicks();
    if (exited_) return;
    Step step = stepOf(state.screenState);
    if (!step) return;
    runStep(step);
    if (abandonedTo_ && !exited_) leaveAbandonedStep();
    if (exitRequested_) cikClick();
    if (!exited_) sieve_.release();
    takeHeldInput();
}

// The box answers within a second; an ELM327 adapter can keep a step waiting for many
// (its reset, the car's protocol search, a car that is not there). During its waits Back
// and Exit get through; every other click is held until the step is over, as always.
void TForm1::betweenSlices() {
    if (!link.talksToAdapter()) {
        letWindowPaint();
        return;
    }
    QScopedValueRollback waiting(inAdapterWait_, true);
    sieve_.processEvents();
}

bool TForm1::letsThroughDuringWait(QObject* receiver) {
    if (receiver == cik) return true;
    return receiver == geri && !diag::trendOpen(context_) && abandonTarget(state.screenState);
}

void TForm1::leaveAbandonedStep() {
    const ScreenState to = *std::exchange(abandonedTo_, std::nullopt);
    paintingPort_.resume();
    link.interruptAdapter();
    paintingPort_.resume();  // Back again meanwhile: the adapter was already stopped
    state.screenState = to;
}

void TForm1::runStep(Step step) {
    QScopedValueRollback stepping(stepRunning_, true);
    try {
        step(*this);
    } catch (const std::exception& e) {
        // screenState is left as it was, so the failed step runs again on the next tick.
        messages.showError(std::string(e.what()) + ".");
    }
}

// Clicks made while the last tick blocked the thread wait in the window system's queue, and
// after a long tick the overdue timer can be dispatched ahead of them (X11 does): this tick
// would then run the step of the state the user just left. They are handled here first, in
// their order, so the tick performs the state they chose. Ticks fired meanwhile return at
// once; the budget only bounds a flood of input.
void TForm1::handleWaitingClicks() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, waitingClicksBudgetMs);
}

void TForm1::tamamclick() {
    switch (state.screenState) {
        case ScreenState::startScreen:
            state.screenState = ScreenState::connectScreen;
            break;
        case ScreenState::connectScreen:
            state.screenState = ScreenState::connecting;
            break;
        case ScreenState::noConnection:
            state.screenState = ScreenState::demoScreen;
            break;
        default:
            break;
    }
}

void TForm1::gericlick() {
    // Back from a trend is back to the panels, on the same screen.
    if (diag::trendOpen(context_)) {
        diag::closeTrend(context_);
        return;
    }
    // During an adapter's wait the step is cut short; the screen follows when it has ended.
    if (inAdapterWait_) {
        if (const auto to = abandonTarget(state.screenState)) {
            abandonedTo_ = to;
            paintingPort_.interrupt();
        }
        return;
    }
    if (const auto to = backTarget(state.screenState)) state.screenState = *to;
}

void TForm1::onmiliclk() {
    diag::closeTrend(context_);
    // The demo code screen writes the first row only: rows a page left are blanked here.
    const CodePanel& panel = state.codePanel;
    if (state.demoMode && (panel.paging || panel.page != CodePage::stored))
        for (TDotMatrix5x7* row : {ekd2, ekd3, ekd4}) row->setValue(" ");
    dtc->show();
    ileribut->hide();
    state.screenState = diag::openCodePanel(state, false);
}

// The count display opens the same panel, lamp lit or not, with its pages.
void TForm1::ondtccountclick() {
    diag::closeTrend(context_);
    dtc->show();
    state.screenState = diag::openCodePanel(state, true);
}

void TForm1::ileributonclick() {
    state.screenState = diag::turnPage(state);
}

void TForm1::geributonclick() {
    state.screenState = state.demoMode ? ScreenState::demoScreen : ScreenState::liveLayout;
}

void TForm1::silbutonclick() {
    if (state.demoMode) {
        diag::demoClear(context_);
        state.screenState = ScreenState::demoScreen;
    } else {
        state.screenState = ScreenState::clearCodes;
    }
}

void TForm1::onffziclick() {
    diag::closeTrend(context_);
    state.screenState = state.demoMode ? ScreenState::demoFreeze : ScreenState::freezeBitmaps;
}

// The live values and the demo's: any reading's display but the code count's, whose click
// belongs to the trouble codes.
void TForm1::ondisplayclick(PanelId id) {
    if (id == PanelId::dtcc) {
        ondtccountclick();
        return;
    }
    const bool valuesShown =
        state.screenState == ScreenState::livePoll || state.screenState == ScreenState::demoValues;
    if (!valuesShown || id == PanelId::dtcc || diag::trendOpen(context_)) return;
    diag::openTrend(context_, id);
}

void TForm1::ontrendclick() {
    diag::closeTrend(context_);
}

void TForm1::cikClick() {
    exitProgram();
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Windows delivers the title bar's close at once, also while a step waits; the step
    // still owns the port then, so its exchange with the box ends first and the exit follows
    // it. An adapter's wait is cut short.
    if (stepRunning_ && !exited_) {
        exitRequested_ = true;
        if (inAdapterWait_) paintingPort_.interrupt();
        event->ignore();
        return;
    }
    exitProgram();
    event->accept();
}

void TForm1::requestExit() {
    if (stepRunning_)
        exitRequested_ = true;
    else
        exitProgram();
}

void TForm1::exitProgram() {
    if (exited_) return;
    // No step runs after Exit, not even a tick that started just before the click was seen.
    exited_ = true;
    Timer1->stop();
    // A step an adapter keeps waiting ends at once, without the port.
    paintingPort_.interrupt();
    link.port().closePort();
}

void TForm1::setMenuColor(TColor color) {
    diag::setMenuColor(screen_, color);
}
