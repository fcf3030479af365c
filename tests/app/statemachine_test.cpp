// The tick, the click handlers and the menu screens.
#include <sys/stat.h>

#include <QCloseEvent>
#include <QPushButton>
#include <algorithm>
#include <array>

#include "app/screens.h"
#include "support/form_fixture.h"

namespace {

std::vector<std::string> menuLines(const TForm1& f) {
    std::vector<std::string> values;
    for (const TDotMatrix5x7* line : f.menuDisplays()) values.push_back(line->Value());
    return values;
}

std::vector<std::string> group(const TForm1& f, int g) {
    auto first = f.state.menuTexts.begin() + 4 * (g - 1);
    return {first, first + 4};
}

void expectMenuColor(const TForm1& f, TColor color) {
    for (const TDotMatrix5x7* line : f.menuDisplays())
        EXPECT_EQ(line->OnColor(), color) << line->objectName().toStdString();
}

std::array<QWidget*, 4> infoPanels(const TForm1& f) {
    return {f.prop, f.tipp, f.motp, f.chipp};
}

bool infoPanelsVisible(const TForm1& f) {
    return std::ranges::all_of(infoPanels(f), &QWidget::isVisible);
}

bool infoPanelsHidden(const TForm1& f) {
    return std::ranges::all_of(infoPanels(f), &QWidget::isHidden);
}

bool infoFieldsBlank(const TForm1& f) {
    return f.pro->Value() == " " && f.tip->Value() == " " && f.motor->Value() == " " &&
           f.cip->Value() == " ";
}

// The lamp and the freeze-frame marker, each with its frame.
std::array<QWidget*, 4> lampAndMarker(const TForm1& f) {
    return {f.mil, f.mili, f.ffz, f.ffzi};
}

// A menu screen that offers OK and Back with the information fields open.
void expectOkBackScreen(const TForm1& f, int menuGroup, TColor color) {
    EXPECT_EQ(menuLines(f), group(f, menuGroup));
    expectMenuColor(f, color);
    EXPECT_TRUE(f.tamam->isVisible());
    EXPECT_TRUE(f.geri->isVisible());
    EXPECT_TRUE(infoPanelsVisible(f));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

using Banner = FormFixture;

TEST_F(Banner, ShowsFourFullLinesAndPausesAfterPainting) {
    PaintCounter counter;
    form->dis1->installEventFilter(&counter);
    int paintsAtPause = -1;
    form->sleep = [&](int ms) {
        paintsAtPause = counter.paints;
        pauses.push_back(ms);
    };
    form->Panel3->show();
    form->setMenuColor(clRed);

    runTicks(1);

    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_EQ(form->dis1->Value(), "   TARVIKSCAN PLUS  ");
    EXPECT_EQ(form->dis2->Value(), "********************");
    EXPECT_EQ(form->dis3->Value().rfind(" v 1.0.2", 0), 0u);
    for (const std::string& line : menuLines(*form)) EXPECT_EQ(line.size(), 20u) << line;
    expectMenuColor(*form, clLime);
    EXPECT_TRUE(form->Panel3->isHidden());
    EXPECT_EQ(pauses, std::vector<int>{3000});
    EXPECT_GT(paintsAtPause, 0) << "the banner must be painted before the pause";
}

TEST_F(Banner, StaysUntilTheStartScreenReplacesIt) {
    copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
    runTicks(2);  // banner, then the menu text file
    EXPECT_EQ(form->dis1->Value(), "   TARVIKSCAN PLUS  ");
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    runTicks(1);
    EXPECT_EQ(menuLines(*form), group(*form, 1));
}

TEST_F(FormFixture, StartScreen) {
    loadMenuTexts();
    form->Panel3->show();
    form->geri->show();
    for (QWidget* w : lampAndMarker(*form)) w->show();
    form->prop->show();
    form->chipp->show();
    form->pro->setValue("J1850 VPW");
    form->state.demoMode = true;

    runTicks(1);

    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_FALSE(form->state.demoMode);
    EXPECT_EQ(menuLines(*form), group(*form, 1));
    EXPECT_EQ(form->dis1->Value(), " EOBD/OBD-II TESTER");
    expectMenuColor(*form, clLime);
    EXPECT_TRUE(form->tamam->isVisible());
    EXPECT_TRUE(form->geri->isHidden());
    EXPECT_TRUE(form->cik->isVisible());
    EXPECT_TRUE(form->Panel3->isHidden());
    EXPECT_TRUE(infoPanelsHidden(*form));
    EXPECT_TRUE(infoFieldsBlank(*form));
    for (const QWidget* w : lampAndMarker(*form))
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
}

TEST_F(FormFixture, ConnectScreen) {
    loadMenuTexts();
    runTicks(1);
    form->ffz->show();
    form->ffzi->show();
    form->tamamclick();
    runTicks(1);

    EXPECT_EQ(screenState(), ScreenState::connectScreen);
    expectOkBackScreen(*form, 2, clLime);
    EXPECT_TRUE(infoFieldsBlank(*form));
    EXPECT_TRUE(form->ffz->isHidden());
    EXPECT_TRUE(form->ffzi->isHidden());
}

// No box answers when line 2 chooses no port: the connection ends on the red screen.
TEST_F(FormFixture, NoConnectionScreenThenDemoOrBackToStart) {
    writeSampleMenuTexts('0');
    goToState(ScreenState::menuTexts);
    runTicks(2);
    form->tamamclick();
    runTicks(1);
    form->tamamclick();
    runTicks(2);  // the connection attempt, then the no-connection screen

    ASSERT_EQ(screenState(), ScreenState::noConnection);
    expectOkBackScreen(*form, 3, clRed);

    form->gericlick();
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    expectMenuColor(*form, clLime);
    EXPECT_TRUE(infoPanelsHidden(*form));
    form->tamamclick();
    runTicks(1);
    EXPECT_TRUE(infoFieldsBlank(*form)) << "fields come back blank";

    goToState(ScreenState::noConnection);
    form->tamamclick();
    EXPECT_EQ(screenState(), ScreenState::demoScreen);
}

struct Click {
    ScreenState state;
    bool demo;
    void (TForm1::*handler)();
    const char* name;
    ScreenState next;
};

void PrintTo(const Click& c, std::ostream* os) {
    *os << c.name << " in " << static_cast<int>(c.state) << (c.demo ? " (demo)" : "") << " -> "
        << static_cast<int>(c.next);
}

class ClickTable : public FormFixture, public ::testing::WithParamInterface<Click> {};

TEST_P(ClickTable, LeadsToItsNextState) {
    const Click& c = GetParam();
    form->state.demoMode = c.demo;
    goToState(c.state);
    (form.get()->*c.handler)();
    EXPECT_EQ(screenState(), c.next);
}

constexpr ScreenState anyState = ScreenState::livePoll;
using S = ScreenState;

INSTANTIATE_TEST_SUITE_P(
    Handlers, ClickTable,
    ::testing::Values(Click{S::startScreen, false, &TForm1::tamamclick, "ok", S::connectScreen},
                      Click{S::connectScreen, false, &TForm1::tamamclick, "ok", S::connecting},
                      Click{S::noConnection, false, &TForm1::tamamclick, "ok", S::demoScreen},
                      Click{S::menuTexts, false, &TForm1::tamamclick, "ok", S::menuTexts},
                      Click{S::connecting, false, &TForm1::tamamclick, "ok", S::connecting},
                      Click{S::livePoll, false, &TForm1::tamamclick, "ok", S::livePoll},
                      Click{S::demoValues, true, &TForm1::tamamclick, "ok", S::demoValues},
                      Click{S::connectScreen, false, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::noConnection, false, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::livePoll, false, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::demoValues, true, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::demoFreezeShown, true, &TForm1::gericlick, "back", S::demoScreen},
                      Click{S::freezeShown, false, &TForm1::gericlick, "back", S::supportedPids},
                      Click{S::startScreen, false, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::liveLayout, false, &TForm1::gericlick, "back", S::liveLayout},
                      Click{S::codesShown, false, &TForm1::gericlick, "back", S::codesShown},
                      Click{S::demoScreen, true, &TForm1::gericlick, "back", S::demoScreen},
                      Click{S::demoFreeze, true, &TForm1::gericlick, "back", S::demoFreeze},
                      Click{S::noVehicle, false, &TForm1::gericlick, "back", S::startScreen},
                      Click{S::freezeBitmaps, false, &TForm1::gericlick, "back", S::freezeBitmaps},
                      Click{S::freezeLayout, false, &TForm1::gericlick, "back", S::supportedPids},
                      Click{S::banner, false, &TForm1::gericlick, "back", S::banner},
                      Click{S::banner, false, &TForm1::tamamclick, "ok", S::banner},
                      Click{anyState, false, &TForm1::onmiliclk, "lamp", S::readCodes},
                      Click{S::demoValues, true, &TForm1::onmiliclk, "lamp", S::demoCode},
                      Click{anyState, false, &TForm1::onffziclick, "marker", S::freezeBitmaps},
                      Click{S::demoValues, true, &TForm1::onffziclick, "marker", S::demoFreeze},
                      Click{S::codesShown, false, &TForm1::geributonclick, "codesBack",
                            S::liveLayout},
                      Click{S::demoCode, true, &TForm1::geributonclick, "codesBack", S::demoScreen},
                      Click{S::codesShown, false, &TForm1::silbutonclick, "clear", S::clearCodes},
                      Click{S::demoCode, true, &TForm1::silbutonclick, "clear", S::demoScreen}),
    [](const ::testing::TestParamInfo<Click>& info) {
        return std::string(info.param.name) + "In" +
               std::to_string(static_cast<int>(info.param.state)) + (info.param.demo ? "Demo" : "");
    });

TEST_F(FormFixture, LampClickShowsTheTroubleCodePanel) {
    goToState(ScreenState::livePoll);
    form->Panel3->show();
    form->onmiliclk();
    EXPECT_TRUE(form->dtc->isVisible());
}

TEST_F(FormFixture, ClearInTheDemoResetsItsLampAndMarker) {
    form->state.demoMode = true;
    form->state.demoTicks = 15;
    for (QWidget* w : lampAndMarker(*form)) w->show();
    goToState(ScreenState::demoCode);
    form->silbutonclick();
    EXPECT_EQ(screenState(), ScreenState::demoScreen);
    EXPECT_EQ(form->state.demoTicks, 0);
    EXPECT_TRUE(form->mili->isHidden());
    EXPECT_TRUE(form->ffzi->isHidden());
}

TEST_F(FormFixture, LeavingTheDemoMakesTheLampLeadToTheLiveCodesAgain) {
    loadMenuTexts();
    form->state.demoMode = true;
    goToState(ScreenState::demoValues);
    form->gericlick();
    runTicks(1);
    form->onmiliclk();
    EXPECT_EQ(screenState(), ScreenState::readCodes);
}

TEST_F(FormFixture, StatesWithoutAStepDoNothing) {
    loadMenuTexts();
    runTicks(1);
    const auto before = menuLines(*form);
    // The three waiting states, and numbers that name no state at all.
    for (ScreenState s :
         {ScreenState::noVehicle, ScreenState::codesShown, ScreenState::demoFreezeShown,
          ScreenState{2}, ScreenState{999}, ScreenState{65535}}) {
        goToState(s);
        runTicks(1);
        EXPECT_EQ(screenState(), s);
        EXPECT_EQ(menuLines(*form), before);
    }
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(FormFixture, AFailedStepShowsTheErrorBoxOnEveryTickUntilItSucceeds) {
    goToState(ScreenState::menuTexts);
    runTicks(1);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"File not found."});
    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_TRUE(form->cik->isVisible());
    EXPECT_FALSE(box.wasOpened());

    runTicks(1);
    EXPECT_EQ(messages.errors.size(), 2u);

    copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_EQ(messages.errors.size(), 2u);
}

// A FIFO under the file's name would hold the open, and the window, until a writer came.
TEST_F(FormFixture, AMenuTextFileThatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo("menutexts.txt", 0600), 0);
    goToState(ScreenState::menuTexts);
    runTicks(1);
    EXPECT_EQ(messages.errors, std::vector<std::string>{"Access denied."});
    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_FALSE(box.wasOpened());
}

TEST_F(FormFixture, NoTickStartsWhileAnErrorBoxIsOpen) {
    goToState(ScreenState::menuTexts);
    // The box's own event loop fires the timer; by then the file has appeared.
    messages.onError = [this] {
        copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
        form->ontimer();
    };
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_EQ(messages.errors.size(), 1u);
}

TEST_F(FormFixture, NoTickStartsDuringAnotherTick) {
    copyFile(testsupport::sampleMenuTexts(), "menutexts.txt");
    // A tick fired inside the banner's pause would read the file at once.
    form->sleep = [this](int) { form->ontimer(); };
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::menuTexts);
    EXPECT_FALSE(box.wasOpened());
}

TEST_F(FormFixture, NoTickStartsWhileNoPortIsShown) {
    writeFile("menutexts.txt", "x\r\n4\r\n");
    box.setOpenFails(true);
    goToState(ScreenState::menuTexts);
    // A tick inside the message box's loop would read the file and open the port again.
    messages.onMessage = [this] { form->ontimer(); };
    runTicks(1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"no port"});
    EXPECT_EQ(box.openCalls(), 1u);
    EXPECT_EQ(screenState(), ScreenState::startScreen);
}

// Closes and reports whether the port was still open at the moment the window closed.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(const sim::SimulatedBox& box) : box_(box) {}
    bool closed = false;
    bool portOpenAtClose = true;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            closed = true;
            portOpenAtClose = box_.isOpen();
        }
        return false;
    }

private:
    const sim::SimulatedBox& box_;
};

TEST_F(FormFixture, ExitClosesThePortBeforeTheWindow) {
    loadMenuTexts();
    ASSERT_TRUE(box.isOpen());
    CloseWatcher watcher(box);
    form->installEventFilter(&watcher);
    form->cikClick();
    EXPECT_TRUE(watcher.closed);
    EXPECT_FALSE(watcher.portOpenAtClose);
    EXPECT_TRUE(box.wasClosed());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FormFixture, ExitWithoutAnOpenPortStillClosesTheWindow) {
    writeFile("menutexts.txt", "x\r\n0\r\n");
    goToState(ScreenState::menuTexts);
    runTicks(1);
    form->cikClick();
    EXPECT_FALSE(box.wasOpened());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.shown.empty());
}
