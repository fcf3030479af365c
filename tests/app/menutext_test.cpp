// Reading the menu text file in the tick after the banner.
#include "app/menutext.h"

#include <QLabel>
#include <QPushButton>

#include "support/form_fixture.h"

namespace {

// A file of `lines`, each ended by `ending`.
std::string fileOf(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + ending;
    return bytes;
}

// 71 lines, each holding its own number, with `digit` on line 2.
std::vector<std::string> numberedLines(const std::string& line2 = "1") {
    std::vector<std::string> lines;
    for (int i = 1; i <= 71; ++i) lines.push_back("L" + std::to_string(i));
    lines[1] = line2;
    return lines;
}

}  // namespace

class MenuTexts : public FormFixture {
protected:
    void load(const std::string& bytes) {
        writeFile("menutexts.txt", bytes);
        goToState(ScreenState::menuTexts);
        runTicks(1);
    }
    const std::string& menuText(int index) const {
        return form->state.menuTexts[static_cast<std::size_t>(index)];
    }
};

TEST_F(MenuTexts, EveryLineFeedsItsPlace) {
    load(fileOf(numberedLines()));

    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_EQ(form->state.portDigit, '1');
    EXPECT_EQ(form->tamam->text(), "L5");
    EXPECT_EQ(form->geri->text(), "L6");
    EXPECT_EQ(form->geribut->text(), "L6");
    EXPECT_EQ(form->cik->text(), "L7");
    EXPECT_EQ(form->silbut->text(), "L8");
    EXPECT_EQ(form->obdtip->text(), "L9");
    EXPECT_EQ(form->bendiz->text(), "L10");
    EXPECT_EQ(form->prot->text(), "L11");
    EXPECT_EQ(form->chip->text(), "L12");
    EXPECT_EQ(form->ffzi->text(), "L13");
    EXPECT_EQ(form->state.dtcTemplate, "L14");

    const std::pair<PanelId, int> hints[] = {
        {PanelId::egr, 18},    {PanelId::ect, 19},    {PanelId::baro, 20},  {PanelId::fli, 21},
        {PanelId::adv, 22},    {PanelId::map, 23},    {PanelId::app, 24},   {PanelId::ltft1, 25},
        {PanelId::rpm, 26},    {PanelId::iat, 27},    {PanelId::speed, 28}, {PanelId::load, 29},
        {PanelId::dtcc, 30},   {PanelId::o2b2s1, 31}, {PanelId::ltft2, 32}, {PanelId::stft1, 33},
        {PanelId::maf, 34},    {PanelId::frp, 35},    {PanelId::stft2, 36}, {PanelId::o2b1s2, 37},
        {PanelId::o2b2s2, 38}, {PanelId::o2b1s1, 39},
    };
    for (auto [id, line] : hints)
        EXPECT_EQ(form->panel(id).name->toolTip().toStdString(), "L" + std::to_string(line));

    for (int g = 0; g < 6; ++g)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(menuText(4 * g + row), "L" + std::to_string(42 + 5 * g + row));
    EXPECT_TRUE(form->Label1->toolTip().isEmpty());
    EXPECT_TRUE(form->panel(PanelId::rpm).display->toolTip().isEmpty());
}

TEST_F(MenuTexts, LineEndings) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string line5, line6, line7;
    };
    const Case cases[] = {
        {"CR alone ends a line", "a\r1\r\r\r5\r6\r7\r", "5", "6", "7"},
        {"LF after CR is dropped", "a\r\n1\r\n\r\n\r\n5\r\n6\r\n7\r\n", "5", "6", "7"},
        {"LF alone stays in the line", "a\r1\r\r\r5\n6\r7\r", "5\n6", "7", ""},
        {"LF CR is not an ending pair", "a\r1\r\r\r5\n\r6\r", "5\n", "6", ""},
        {"control-Z ends the file", "a\r1\r\r\r5\r6\x1a\r7\r", "5", "6", ""},
        {"last line without ending", "a\r1\r\r\r5\r6", "5", "6", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.bytes);
        EXPECT_EQ(screenState(), ScreenState::startScreen);
        EXPECT_EQ(form->tamam->text().toStdString(), c.line5);
        EXPECT_EQ(form->geri->text().toStdString(), c.line6);
        EXPECT_EQ(form->cik->text().toStdString(), c.line7);
    }
}

TEST_F(MenuTexts, ShortFileLeavesTheMissingLinesEmpty) {
    std::vector<std::string> lines = numberedLines();
    load(fileOf(lines));
    load(fileOf({"first", "1"}));

    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_EQ(box.openIndex(), 0);
    EXPECT_EQ(form->tamam->text(), "");
    EXPECT_EQ(form->state.dtcTemplate, "");
    EXPECT_EQ(form->panel(PanelId::o2b1s1).name->toolTip(), "");
    for (const std::string& t : form->state.menuTexts) EXPECT_EQ(t, "");
}

TEST_F(MenuTexts, ExtraLinesAndLongLinesAreTakenAsTheyAre) {
    std::vector<std::string> lines = numberedLines();
    const std::string longText(300, 'W');
    lines[41] = longText;                          // first line of the start screen
    lines[17] = "EGR <b>valve</b> & " + longText;  // a hint
    lines[6] = "Exit & " + longText;
    lines.push_back("line 72 is ignored");
    load(fileOf(lines));

    EXPECT_EQ(menuText(0), longText);
    EXPECT_EQ(form->cik->text().toStdString(), "Exit & " + longText);
    QLabel& egr = *form->panel(PanelId::egr).name;
    EXPECT_TRUE(egr.toolTip().contains("&lt;b&gt;valve&lt;/b&gt;")) << "markup shown as written";
    runTicks(1);
    EXPECT_EQ(form->dis1->Value(), longText);
}

TEST_F(MenuTexts, BytesAboveAsciiReadInTheCaptionsCharacterSet) {
    std::vector<std::string> lines = numberedLines();
    lines[4] = "\xC7\xFD\x6B";  // "Çık" in the Turkish set of the OK button
    lines[5] = "\xFD";          // geri is Turkish, geribut Western
    load(fileOf(lines));
    EXPECT_EQ(form->tamam->text(), QString::fromUtf8("Çık"));
    EXPECT_EQ(form->geri->text(), QString::fromUtf8("ı"));
    EXPECT_EQ(form->geribut->text(), QString::fromUtf8("ý"));
}

TEST_F(MenuTexts, PortDigitChoosesThePort) {
    struct Case {
        std::string line2;
        int index;  // -1: no port opened
    };
    const Case cases[] = {{"1", 0},  {"3 COM3 please", 2}, {"8", 7}, {"0", -1}, {"9", -1},
                          {"A", -1}, {" 3", -1},           {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("line 2: '" + c.line2 + "'");
        sim::SimulatedBox fresh(sim::petrolIso9141());
        TForm1 window(
            fresh, [](int) {}, messages);
        window.Timer1->stop();
        writeFile("menutexts.txt", fileOf(numberedLines(c.line2)));
        window.state.screenState = ScreenState::menuTexts;
        window.ontimer();
        EXPECT_EQ(window.state.screenState, ScreenState::startScreen);
        EXPECT_EQ(fresh.openCalls(), c.index < 0 ? 0u : 1u);
        EXPECT_EQ(fresh.openIndex(), c.index);
    }
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(MenuTexts, PortThatCannotOpenSaysSoOnceAndTheStartScreenFollows) {
    box.setOpenFails(true);
    load(fileOf(numberedLines("2")));
    runTicks(3);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"no port"});
    EXPECT_EQ(screenState(), ScreenState::startScreen);
    EXPECT_EQ(form->dis1->Value(), "L42");
}

TEST_F(MenuTexts, FileChangedLaterHasNoEffect) {
    load(fileOf(numberedLines()));
    writeFile("menutexts.txt", fileOf({"x", "1", "", "", "changed"}));
    goToState(ScreenState::startScreen);
    runTicks(3);
    EXPECT_EQ(form->tamam->text(), "L5");
    EXPECT_EQ(box.openCalls(), 1u);
}

// The sample shipped beside the program is what a user starts with.
TEST(SampleMenuTexts, HasTheShapeTheWindowNeeds) {
    std::ifstream in(testsupport::sampleMenuTexts(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    for (std::size_t pos = 0, cr; (cr = bytes.find("\r\n", pos)) != std::string::npos; pos = cr + 2)
        lines.push_back(bytes.substr(pos, cr - pos));

    // The 71 lines every file has, then the wording of the trouble-code panel's pages.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(lastMenuTextLine));
    EXPECT_EQ(bytes.size(), [&] {
        std::size_t n = 0;
        for (const std::string& l : lines) n += l.size() + 2;
        return n;
    }()) << "every line ends with CR LF";
    EXPECT_EQ(lines[1].front(), '1');
    for (int line : {5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_FALSE(lines[line - 1].empty()) << line;
    for (int line = 18; line <= 39; ++line) EXPECT_FALSE(lines[line - 1].empty()) << line;
    for (int g = 0; g < 6; ++g)
        for (int row = 0; row < 4; ++row) {
            const std::string& text = lines[static_cast<std::size_t>(41 + 5 * g + row)];
            EXPECT_LE(text.size(), 20u) << text;
        }
    const std::string& dtcTemplate = lines[13];
    EXPECT_GE(dtcTemplate.size(), 5u);
    EXPECT_LE(dtcTemplate.size(), 48u);
    // A row of the panel holds 48 characters; a monitor's name and mark share a quarter.
    for (std::size_t i = firstPanelTextLine - 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i].size(), 48u) << i + 1;
}

// The lines after the 71 word the trouble-code panel's pages: a file that ends before one of
// them keeps its built-in wording, an empty line is taken as it is.
TEST_F(MenuTexts, PanelPageLinesAfterTheSeventyFirst) {
    const auto defaults = [] { return PanelTexts{}.lines; };
    const std::string builtInCaption = panelTextDefaults[0];
    load(fileOf(numberedLines()));
    EXPECT_EQ(form->state.panelTexts.lines, defaults());
    EXPECT_EQ(form->ileribut->text().toStdString(), builtInCaption);

    std::vector<std::string> lines = numberedLines();
    for (int i = 72; i <= 74; ++i) lines.push_back("L" + std::to_string(i));
    lines.back() = "";
    load(fileOf(lines));
    EXPECT_EQ(form->ileribut->text(), "L72");
    auto expected = defaults();
    expected[0] = "L72";
    expected[1] = "L73";
    expected[2] = "";
    EXPECT_EQ(form->state.panelTexts.lines, expected);

    // Every line, and whatever follows them is ignored.
    lines = numberedLines();
    for (int i = 72; i <= lastMenuTextLine + 2; ++i) lines.push_back("L" + std::to_string(i));
    load(fileOf(lines));
    EXPECT_EQ(form->state.panelTexts[PanelText::clearRefusedRunning], "L85");
    EXPECT_EQ(form->state.panelTexts.name(Monitor::particulateFilter),
              "L" + std::to_string(lastMenuTextLine));
    EXPECT_EQ(screenState(), ScreenState::startScreen);
}

// The sample file words the pages as the built-in texts do.
TEST_F(MenuTexts, SampleFileHoldsThePanelPageLines) {
    loadMenuTexts();
    EXPECT_EQ(form->state.panelTexts.lines, PanelTexts{}.lines);
    EXPECT_EQ(form->ileribut->text().toStdString(), panelTextDefaults[0]);
}
