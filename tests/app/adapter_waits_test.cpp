// An ELM327 adapter can keep a step waiting for many seconds (its reset, the car's protocol
// search, a car that is not there). During its waits Back abandons the step: the adapter is
// stopped and the screen Back leads to follows at once. Exit ends the program at once. Other
// clicks wait for the step's end, as they do during the box's short waits.
#include <QCheckBox>
#include <QMouseEvent>
#include <functional>
#include <string>

#include "support/form_fixture.h"

namespace {

// The adapter on the port, with a hook run once the program has sent a command line that
// begins with a given text: there the test clicks, as a user does during the wait.
class HookedPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;

    void writeByte(std::uint8_t b) override {
        ForwardingPort::writeByte(b);
        written += static_cast<char>(b);
        if (b != '\r') {
            line += static_cast<char>(b);
            return;
        }
        const std::string sent = std::exchange(line, {});
        if (hook && sent.starts_with(hookLine)) std::exchange(hook, nullptr)();
    }

    std::string hookLine;
    std::function<void()> hook;
    std::string line;
    std::string written;  // everything the program sent
};

// A click as the window system delivers it: queued, taken up when the program looks at its
// input.
void postClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, global, Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
}

sim::ElmOptions slowSearch() {
    sim::ElmOptions elm;
    elm.searchUs = 10'000'000;  // an old car slow to wake
    return elm;
}

class AdapterWaits : public FormFixture {
protected:
    AdapterWaits() : FormFixture(sim::petrolIso9141(), slowSearch()) {
        form = std::make_unique<TForm1>(
            hooked, [this](int ms) { pauses.push_back(ms); }, messages);
        form->clock = boxClock();
        form->Timer1->stop();
        form->show();
        QCoreApplication::processEvents();
        loadMenuTexts();
    }
    ~AdapterWaits() override { form.reset(); }

    // Start screen, OK, connect screen, OK: the connect step runs on the next tick.
    void pressOkToConnect() {
        runTicks(1);
        form->tamamclick();
        runTicks(1);
        form->tamamclick();
    }
    // During the wait that follows the command line beginning with `line`: `click` is
    // posted, and the moment and what the program had sent are noted.
    void clickDuring(const std::string& line, QWidget* click) {
        hooked.hookLine = line;
        hooked.hook = [this, click] {
            clickedAtMs = box.nowMs();
            sentAtClick = hooked.written.size();
            backShownAtClick = form->geri->isVisible();
            postClick(click);
        };
    }
    void reachLiveData() {
        pressOkToConnect();
        for (int i = 0; i < 5 && screenState() != ScreenState::livePoll; ++i) runTicks(1);
        ASSERT_EQ(screenState(), ScreenState::livePoll);
        runTicks(1);
    }
    std::string sentAfterClick() const { return hooked.written.substr(sentAtClick); }

    HookedPort hooked{box};
    double clickedAtMs = -1;
    std::size_t sentAtClick = 0;
    bool backShownAtClick = false;
};

// Back in the protocol search of the connect step, and in a live pass: the step ends within
// a fraction of a second, the adapter is stopped by a byte it takes for nothing else (a
// space, never a CR that would repeat the search), and the start screen follows. The adapter
// then connects again as before.
TEST_F(AdapterWaits, BackAbandonsTheStepAndStopsTheAdapter) {
    clickDuring("0100", form->geri);
    pressOkToConnect();
    runTicks(1);
    ASSERT_GE(clickedAtMs, 0.0);
    EXPECT_TRUE(backShownAtClick) << "Back is offered during the adapter's waits";
    EXPECT_LT(box.nowMs() - clickedAtMs, 600.0);
    EXPECT_EQ(sentAfterClick(), " ");
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    runTicks(1);
    EXPECT_TRUE(form->geri->isHidden());
    EXPECT_FALSE(form->tamam->isHidden());

    reachLiveData();
    EXPECT_EQ(form->panel(PanelId::rpm).display->Value(), " 780");

    clickDuring("010D", form->geri);
    const double passStart = box.nowMs();
    runTicks(1);
    ASSERT_GE(clickedAtMs, passStart);
    EXPECT_LT(box.nowMs() - clickedAtMs, 600.0);
    EXPECT_EQ(sentAfterClick().find('\r'), std::string::npos) << "no further request";
    EXPECT_EQ(screenState(), ScreenState::startScreen);
}

// Exit in the protocol search: the port is closed and the window gone at once; nothing more
// goes out, and the step ends without waiting for the adapter.
TEST_F(AdapterWaits, ExitEndsTheProgramAtOnce) {
    clickDuring("0100", form->cik);
    pressOkToConnect();
    runTicks(1);
    ASSERT_GE(clickedAtMs, 0.0);
    EXPECT_LT(box.nowMs() - clickedAtMs, 100.0);
    EXPECT_EQ(sentAfterClick(), "");
    EXPECT_FALSE(box.isOpen());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(messages.errors.empty());
}

// A check box clicked during an adapter's wait, and Back on a screen where it abandons
// nothing, wait for the step's end and then act in their order.
TEST_F(AdapterWaits, OtherClicksWaitForTheStep) {
    reachLiveData();
    QCheckBox* rpm = form->panel(PanelId::rpm).check;
    clickDuring("010D", rpm);
    bool tickedDuringPass = false;
    hooked.hookLine = "010D";
    const auto click = hooked.hook;
    hooked.hook = [&] {
        click();
        hooked.hookLine = "010F";
        hooked.hook = [&] { tickedDuringPass = rpm->isChecked(); };
    };
    runTicks(1);
    EXPECT_TRUE(tickedDuringPass) << "held while the pass waits";
    EXPECT_EQ(screenState(), ScreenState::livePoll);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rpm->isChecked()) << "taken once the pass is over";
}

}  // namespace
