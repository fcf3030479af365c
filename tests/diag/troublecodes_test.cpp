// The code form, the description lookup and the read and clear steps of the trouble code
// screen.
#include "diag/troublecodes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "diag/car_fixture.h"
#include "diag/steps.h"
#include "diag/textfile.h"

namespace {

TEST(FormatDtc, LetterFromTopBitsAndFourUpperCaseDigits) {
    const struct {
        std::uint16_t code;
        const char* text;
    } cases[] = {
        {0x0100, "P0100"}, {0x4123, "C0123"}, {0x8001, "B0001"}, {0xC000, "U0000"},
        {0xFFFF, "U3FFF"}, {0x3FFF, "P3FFF"}, {0x0ABC, "P0ABC"}, {0x0000, "P0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDtc(c.code), c.text) << std::hex << c.code;
}

TEST(HexPair, HighNibbleFirstUpperCase) {
    const struct {
        std::uint8_t b;
        const char* text;
    } cases[] = {{0x00, "00"}, {0x09, "09"}, {0x0A, "0A"},
                 {0xF0, "F0"}, {0x9B, "9B"}, {0xFF, "FF"}};
    for (const auto& c : cases) EXPECT_EQ(hexPair(c.b), c.text) << int(c.b);
}

TEST(TemplateLine, CodeReplacesFirstFiveCharactersOfTheTemplate) {
    const struct {
        const char* tmpl;
        const char* line;
    } cases[] = {
        {"P0000 not in the list", "P0100 not in the list"},
        {"xxxxx", "P0100"},
        {"abc", "P0100"},  // too short for the code: padded, so the code shows whole
        {"", "P0100"},
    };
    for (const auto& c : cases) EXPECT_EQ(templateLine(c.tmpl, "P0100"), c.line) << c.tmpl;
}

// The sample file shipped beside the program: one line per generic powertrain code,
// P0100 upwards, in the form the lookup matches, CR LF endings, fitting a 48-cell row.
TEST(SampleDtcTexts, EveryLineDescribesAGenericPowertrainCode) {
    std::ifstream in(testsupport::sampleDtcTexts(), std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    std::set<int> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t cr = text.find("\r\n", start);
        ASSERT_NE(cr, std::string::npos) << "line without CR LF at byte " << start;
        const std::string line = text.substr(start, cr - start);
        start = cr + 2;
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        ASSERT_GT(line.size(), 6u);
        EXPECT_LE(line.size(), 48u);
        const int number = std::stoi(line.substr(1, 4), nullptr, 16);
        EXPECT_EQ(line.substr(0, 5), formatDtc(static_cast<std::uint16_t>(number)));
        EXPECT_EQ(line[5], ' ');
        EXPECT_TRUE(numbers.insert(number).second) << "code listed twice";
    }
    // Every decade of P0100..P0999 is covered; the few numbers J2012 leaves unassigned may
    // be missing, but no more than a handful.
    for (int decade = 0x010; decade <= 0x099; ++decade) {
        const bool decimal = (decade & 0x0F) <= 9;
        if (!decimal) continue;
        EXPECT_TRUE(numbers.count(decade << 4) || numbers.count((decade << 4) + 1))
            << std::hex << decade;
    }
    EXPECT_GE(numbers.size(), 890u);
    EXPECT_TRUE(numbers.count(0x0100) && numbers.count(0x0420) && numbers.count(0x0999));
}

class DtcLookup : public FormFixture {
protected:
    DtcLookup() { form->state.dtcTemplate = "P0000 no description"; }
    TDotMatrix5x7& row() { return *form->ekd1; }
};

TEST_F(DtcLookup, ShowsTheLastLineThatBeginsWithTheCode) {
    writeFile("DTCtexts.txt",
              "P0100 first\r\n"
              "p0100 lower case never matches\r\n"
              "P010\r\n"
              "\r\n"
              "X P0100 not at the start\r\n"
              "P0100 second, the later one wins\r\n"
              "P0101 next code\r\n");
    lookupDtcText(form->context(), row(), 0x0100);
    EXPECT_EQ(row().Value(), "P0100 second, the later one wins");
    EXPECT_TRUE(form->state.dtcFound);
    EXPECT_EQ(form->state.dtcChars, "P0100");
}

TEST_F(DtcLookup, MatchIsCaseSensitiveAndNeedsFiveCharacters) {
    writeFile("DTCtexts.txt",
              "c0123 lower-case letter\r\nP0ABC\r\nP0abc lower-case digits\r\nC01\r\n");
    lookupDtcText(form->context(), row(), 0x4123);
    EXPECT_EQ(row().Value(), "C0123 no description");
    EXPECT_FALSE(form->state.dtcFound);
    lookupDtcText(form->context(), row(), 0x0ABC);
    EXPECT_EQ(row().Value(), "P0ABC");  // a line of exactly the code is a match
}

TEST_F(DtcLookup, MissingCodeShowsTheTemplateEvenWhenItIsShort) {
    writeFile("DTCtexts.txt", "P0101 another code\r\n");
    lookupDtcText(form->context(), row(), 0x0100);
    EXPECT_EQ(row().Value(), "P0100 no description");
    form->state.dtcTemplate = "abc";
    lookupDtcText(form->context(), row(), 0x0100);
    EXPECT_EQ(row().Value(), "P0100");
}

TEST_F(DtcLookup, FileThatCannotBeOpenedRaisesFileNotFound) {
    row().setValue("before");
    try {
        lookupDtcText(form->context(), row(), 0x0100);
        FAIL() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(row().Value(), "before");
}

TEST_F(DtcLookup, TextFileThatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo("DTCtexts.txt", 0600), 0);
    row().setValue("before");
    try {
        lookupDtcText(form->context(), row(), 0x0100);
        FAIL() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "Access denied");
    }
    EXPECT_EQ(row().Value(), "before");
}

// The trouble code screen on a car: the lamp click shows the panel and asks for the codes.
class TroubleCodes : public CarFixture {
protected:
    explicit TroubleCodes(sim::Vehicle car = sim::petrolIso9141()) : CarFixture(std::move(car)) {
        form->state.dtcTemplate = "P0000 no description";
    }
    void openCodes() {
        form->onmiliclk();
        runTicks(1);
    }
    std::vector<std::string> rows() const {
        return {form->ekd1->Value(), form->ekd2->Value(), form->ekd3->Value(), form->ekd4->Value()};
    }
    void storeCodes(std::vector<std::uint16_t> codes) { box.vehicle().storedCodes = codes; }
    sim::Fault nextRequest(sim::FaultKind kind, std::size_t byteIndex, std::uint8_t value = 0) {
        sim::Fault f;
        f.kind = kind;
        f.byteIndex = byteIndex;
        f.value = value;
        return f;
    }
};

TEST_F(TroubleCodes, ThreeCodesOfAnOlderProtocolWithTheirDescriptions) {
    writeFile("DTCtexts.txt",
              "P0300 misfire\r\nP0171 lean bank 1\r\nC0123 chassis code\r\nP0100 air flow\r\n");
    storeCodes({0x0300, 0x0171, 0x4123});
    reachLiveData();
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_TRUE(form->dtc->isVisible());
    EXPECT_TRUE(form->silbut->isVisible() && form->geribut->isVisible());
    // The first code's high byte sits ahead of A in the frame.
    EXPECT_EQ(form->link.rxBuffer[4], 0x03);
    EXPECT_EQ(rows(), (std::vector<std::string>{"P0300 misfire", "P0171 lean bank 1",
                                                "C0123 chassis code", " "}));
    EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{0x0300, 0x0171, 0x4123}));
    EXPECT_EQ(box.requestCount(3, noPid), 1u);
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(TroubleCodes, CodeMissingFromTheFileShowsTheTemplateAndZeroCodesLeaveRowsBlank) {
    writeFile("DTCtexts.txt", "P0300 misfire\r\n");
    storeCodes({0x0420});
    reachLiveData();
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(rows(), (std::vector<std::string>{"P0420 no description", " ", " ", " "}));
}

TEST_F(TroubleCodes, WithoutTheDescriptionFileEachCodeShowsInTemplateForm) {
    storeCodes({0x0300, 0x0171});
    reachLiveData();
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"P0300 no description", "P0171 no description", " ", " "}));
}

TEST_F(TroubleCodes, ClearThenReadAgainLeavesNoStaleRow) {
    writeDtcTexts();
    storeCodes({0x0300, 0x0171});
    reachLiveData();
    openCodes();
    ASSERT_EQ(form->ekd2->Value().substr(0, 5), "P0171");

    form->silbutonclick();
    ASSERT_EQ(screenState(), ScreenState::clearCodes);
    runTicks(1);
    EXPECT_EQ(box.requestCount(4, noPid), 1u);
    EXPECT_EQ(screenState(), ScreenState::liveLayout);
    EXPECT_TRUE(box.vehicle().storedCodes.empty());

    // The car stores one new code; the next read shows it alone.
    storeCodes({0x0420});
    runTicks(2);
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(form->ekd1->Value(), "P0420 Catalyst efficiency below threshold B1");
    EXPECT_EQ(form->ekd2->Value(), " ");
    EXPECT_EQ(form->ekd3->Value(), " ");
}

TEST_F(TroubleCodes, FailedOrRefusedReadShowsNothingOldAndAsksAgain) {
    writeDtcTexts();
    storeCodes({0x0300});
    reachLiveData();
    openCodes();
    ASSERT_EQ(form->ekd1->Value().substr(0, 5), "P0300");
    form->geributonclick();
    runTicks(2);

    const sim::Fault faults[] = {
        nextRequest(sim::FaultKind::silence, sim::answer::ack),
        nextRequest(sim::FaultKind::refuse, sim::answer::status, sim::statusNoData),
        nextRequest(sim::FaultKind::silence, sim::answer::frame(2)),
    };
    for (const sim::Fault& fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault.kind));
        box.armFault(fault);
        openCodes();
        EXPECT_EQ(screenState(), ScreenState::readCodes);
        EXPECT_EQ(rows(), (std::vector<std::string>{" ", " ", " ", " "}));
        EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{}));
    }
    runTicks(1);  // the car answers again
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(form->ekd1->Value().substr(0, 5), "P0300");
}

class CanTroubleCodes : public TroubleCodes {
protected:
    CanTroubleCodes() : TroubleCodes(sim::dieselCan29()) {}
};

// A CAN answer pads the frame after its last code with the car's filler byte, and names the
// count of codes just ahead of A (rxBuffer index 4, or 6 with 29-bit identifiers): a filler
// other than 00 must not show as a code ("C1555" from 55 55).
TEST_F(CanTroubleCodes, OnlyTheCodesTheCountNamesWhateverTheFiller) {
    const std::vector<std::string> none{" ", " ", " ", " "};
    const std::vector<std::string> one{"P0100 no description", " ", " ", " "};
    const std::vector<std::string> two{"P0100 no description", "C0123 no description", " ", " "};
    const struct {
        std::vector<std::uint16_t> codes;
        const std::vector<std::string>& rows;
    } stored[] = {{{}, none}, {{0x0100}, one}, {{0x0100, 0x4123}, two}};
    for (const std::uint16_t mask : {128, 512}) {
        for (const std::uint8_t filler : {0x00, 0x55, 0xAA, 0xCC}) {
            for (const auto& s : stored) {
                SCOPED_TRACE(testing::Message()
                             << "protocol " << mask << ", filler " << std::hex << int(filler)
                             << ", " << s.codes.size() << " codes");
                box.vehicle().protocolMask = mask;
                box.vehicle().canFiller = filler;
                storeCodes(s.codes);
                form->link.protocolMask = mask;
                goToState(ScreenState::readCodes);
                runTicks(1);
                EXPECT_EQ(screenState(), ScreenState::codesShown);
                EXPECT_EQ(rows(), s.rows);
                std::array<std::uint16_t, 3> codes{};
                std::copy(s.codes.begin(), s.codes.end(), codes.begin());
                EXPECT_EQ(form->state.dtcCodes, codes);
            }
        }
    }
}

// A frame that ends before the last code its count names holds an earlier frame's bytes
// there: no code is listed from it, and the next tick asks again.
TEST_F(CanTroubleCodes, FrameCutBeforeItsLastCodeIsAskedAgain) {
    storeCodes({0x0100, 0x4123});
    reachLiveData();
    box.armFault(nextRequest(sim::FaultKind::shortFrame, 0, 7 + 3));  // A, B, C of two codes
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::readCodes);
    EXPECT_EQ(rows(), (std::vector<std::string>{" ", " ", " ", " "}));
    EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{}));
    runTicks(1);
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"P0100 no description", "C0123 no description", " ", " "}));
}

// Three codes take two CAN frames: the box assembles them and all three are listed; a box
// that passes the first frame alone carries two, and the fourth row says one is missing.
TEST_F(CanTroubleCodes, ThreeStoredCodesOfAnAnswerOfTwoFrames) {
    writeDtcTexts();
    storeCodes({0x0087, 0x0234, 0x0401});
    reachLiveData();
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(form->ekd1->Value().substr(0, 5), "P0087");
    EXPECT_EQ(form->ekd2->Value(), "P0234 Turbo/supercharger overboost");
    EXPECT_EQ(form->ekd3->Value().substr(0, 5), "P0401");
    EXPECT_EQ(form->ekd4->Value(), " ");
    EXPECT_EQ(form->state.dtcCodes, (std::array<std::uint16_t, 3>{0x0087, 0x0234, 0x0401}));

    form->geributonclick();
    runTicks(2);
    box.options().wholeAnswers = false;
    openCodes();
    EXPECT_EQ(screenState(), ScreenState::codesShown);
    EXPECT_EQ(form->ekd2->Value(), "P0234 Turbo/supercharger overboost");
    EXPECT_EQ(form->ekd3->Value(), " ");
    EXPECT_EQ(form->ekd4->Value(), "Stored codes 1-2 of 3");
}

}  // namespace
