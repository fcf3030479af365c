// Exit, and closing the window, which is the same: the port is closed, the tick stops and
// no step runs after it. A close that comes while a step waits is carried out when the step
// is over, so the step's exchange with the box is never cut off.
#include <QCloseEvent>
#include <QWindow>
#include <functional>

#include "support/form_fixture.h"

namespace {

// The petrol car's last reading in a live pass.
constexpr std::uint8_t lastPid = 0x15;

// The box, with a hook run after each byte the program writes: there the test closes the
// window in the middle of an exchange, as Windows delivers a title bar close during a wait.
class HookedPort : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;
    std::function<void()> afterWrite;

    void writeByte(std::uint8_t b) override {
        ForwardingPort::writeByte(b);
        if (afterWrite) std::exchange(afterWrite, nullptr)();
    }
};

class Exit : public FormFixture {
protected:
    Exit() {
        newWindow([this](int ms) { pauses.push_back(ms); });
    }
    ~Exit() override { form.reset(); }

    // A window over the hooked port, its tick running until the test drives it.
    void newWindow(Sleeper sleeper) {
        form = std::make_unique<TForm1>(hooked, std::move(sleeper), messages);
        form->Timer1->stop();
        form->show();
        QCoreApplication::processEvents();
    }

    // The window manager's close (title bar, Alt+F4, the session's end), as the window
    // system delivers it.
    void closeByWindowManager() { form->windowHandle()->close(); }

    void reachLiveData() {
        goToState(ScreenState::connecting);
        for (int i = 0; i < 10 && screenState() != ScreenState::livePoll; ++i) runTicks(1);
        ASSERT_EQ(screenState(), ScreenState::livePoll);
    }

    // Gone for good: port closed, window closed, tick stopped, and a tick that still comes
    // runs no step.
    void expectExited() {
        EXPECT_TRUE(box.wasClosed());
        EXPECT_FALSE(box.isOpen());
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->Timer1->isActive());
        const std::size_t sent = box.sentBytes().size();
        const std::size_t opens = box.openCalls();
        goToState(ScreenState::connecting);
        runTicks(1);
        EXPECT_EQ(box.sentBytes().size(), sent);
        EXPECT_EQ(box.openCalls(), opens);
        EXPECT_EQ(screenState(), ScreenState::connecting);
    }

    HookedPort hooked{box};
};

}  // namespace

TEST_F(Exit, ExitButtonAndWindowManagerCloseEndTheSameWay) {
    for (const bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager ? "window manager's close" : "Exit");
        newWindow([](int) {});
        loadMenuTexts();
        ASSERT_TRUE(box.isOpen());
        form->Timer1->start();
        if (byWindowManager)
            closeByWindowManager();
        else
            form->cikClick();
        expectExited();
    }
}

// The close comes in the middle of the first request of a live pass (a slow box, so the
// reads wait): the pass runs to its last reading over the open port, then the program exits.
TEST_F(Exit, CloseDuringAnExchangeWaitsForTheStepThenExits) {
    loadMenuTexts();
    reachLiveData();
    form->Timer1->start();
    box.options().slowAnswerUs = 300'000;
    const std::size_t lastAsked = box.requestCount(1, lastPid);
    form->panel(PanelId::o2b1s2).display->setValue("X");
    bool portOpenAtClose = false;
    hooked.afterWrite = [&] {
        portOpenAtClose = box.isOpen();
        closeByWindowManager();
    };
    runTicks(1);
    EXPECT_TRUE(portOpenAtClose);
    EXPECT_EQ(box.requestCount(1, lastPid), lastAsked + 1);
    EXPECT_NE(form->panel(PanelId::o2b1s2).display->Value(), "X");
    EXPECT_TRUE(messages.errors.empty());
    expectExited();
}

// The step waits in the banner's pause: the banner ends, the menu text file is not read.
TEST_F(Exit, CloseDuringThePauseEndsWithThatStep) {
    newWindow([this](int) { closeByWindowManager(); });
    copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
    form->Timer1->start();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
    runTicks(1);
    EXPECT_FALSE(box.wasOpened());
    EXPECT_TRUE(messages.errors.empty());
}
