#include "Unit1.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <array>
#include <exception>

#include "diag/steps.h"
#include "layout.h"
#include "menutext.h"
#include "screens.h"

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

namespace {

using Step = void (*)(TForm1&);

struct StateStep {
    std::uint16_t state;
    Step step;
};

// The states that have a step; any other value of screenState does nothing on a tick.
constexpr std::array<StateStep, 19> stateSteps{{
    {0, bannerStep},
    {1, loadMenuTextsStep},
    {5, startScreenStep},
    {10, connectScreenStep},
    {20, diag::connectStep},
    {21, noConnectionStep},
    {40, diag::identifyStep},
    {41, diag::supportedPidsStep},
    {42, diag::liveLayoutStep},
    {43, diag::readCodesStep},
    {45, diag::clearCodesStep},
    {50, diag::pollStep},
    {100, diag::demoScreenStep},
    {101, diag::demoValuesStep},
    {102, diag::demoFreezeStep},
    {110, diag::demoCodeStep},
    {141, diag::freezeBitmapsStep},
    {142, diag::freezeLayoutStep},
    {143, diag::freezeWaitStep},
}};

Step stepOf(std::uint16_t state) {
    for (const StateStep& s : stateSteps)
        if (s.state == state) return s.step;
    return nullptr;
}

constexpr int tickIntervalMs = 100;

}  // namespace

TForm1::TForm1(BytePort& port, Sleeper sleeper, UserMessages& messages, QWidget* parent)
    : QWidget(parent), link(port), sleep(std::move(sleeper)), messages(messages) {
    buildWindow(*this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(tickIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::ontimer);
    Timer1->start();
}

TForm1::~TForm1() {
    Timer1->stop();
}

void TForm1::ontimer() {
    // The error and "no port" boxes run a nested event loop in which the timer keeps firing;
    // those ticks, like any tick during a tick, return at once.
    if (tickRunning_) return;
    // Cleared again when the tick ends, also when its step throws.
    QScopedValueRollback running(tickRunning_, true);
    Step step = stepOf(state.screenState);
    if (!step) return;
    try {
        step(*this);
    } catch (const std::exception& e) {
        // screenState is left as it was, so the failed step runs again on the next tick.
        messages.showError(std::string(e.what()) + ".");
    }
}

void TForm1::tamamclick() {
    switch (state.screenState) {
        case 5:
            state.screenState = 10;
            break;
        case 10:
            state.screenState = 20;
            break;
        case 21:
            state.screenState = 100;
            break;
        default:
            break;
    }
}

void TForm1::gericlick() {
    switch (state.screenState) {
        case 10:
        case 21:
        case 30:  // a box that found no car: back to the start screen
        case 50:
        case 101:
            state.screenState = 5;
            break;
        case 103:
            state.screenState = 100;
            break;
        // Also while the freeze frame is still being read: a car that keeps timing out
        // would otherwise hold the screen in 142 for good.
        case 142:
        case 143:
            state.screenState = 41;
            break;
        default:
            break;
    }
}

void TForm1::onmiliclk() {
    dtc->show();
    state.screenState = state.demoMode ? 110 : 43;
}

void TForm1::geributonclick() {
    state.screenState = state.demoMode ? 100 : 42;
}

void TForm1::silbutonclick() {
    if (state.demoMode) {
        diag::demoClear(*this);
        state.screenState = 100;
    } else {
        state.screenState = 45;
    }
}

void TForm1::onffziclick() {
    state.screenState = state.demoMode ? 102 : 141;
}

void TForm1::cikClick() {
    link.port().closePort();
    close();
}

void TForm1::showMenuGroup(int group) {
    std::size_t first = static_cast<std::size_t>(4 * (group - 1));
    const auto lines = menuDisplays();
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i]->setValue(state.menuTexts.at(first + i));
}

void TForm1::setMenuColor(TColor color) {
    for (TDotMatrix5x7* line : menuDisplays()) line->setOnColor(color);
}

void TForm1::repaintNow() {
    repaint();
}
