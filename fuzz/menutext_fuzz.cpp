// Reads arbitrary bytes as menutexts.txt through the program's own step: it must take the
// lines it feeds from the file in order (missing lines read as empty), go on to the start
// screen, and never fail on a file that opened.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/menutext.h"
#include "support.h"
#include "window.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startQt();
    fuzzsupport::enterScratchFolder();
    fuzzsupport::form();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::check;
    fuzzsupport::writeFile(menuTextFileName, data, size);
    std::vector<std::string> lines =
        fuzzsupport::referenceLines(std::string(reinterpret_cast<const char*>(data), size));
    lines.resize(std::size_t(menuTextLineCount));  // lines past the end read as empty
    const auto line = [&](int n) { return lines[std::size_t(n - 1)]; };

    TForm1& f = fuzzsupport::form();
    f.state.screenState = ScreenState::menuTexts;
    loadMenuTextsStep(f);
    check(f.state.screenState == ScreenState::startScreen, "the step goes on to the start screen");
    check(f.state.portDigit == (line(2).empty() ? '\0' : line(2)[0]), "port digit of line 2");
    check(f.state.dtcTemplate == line(14), "template of line 14");
    for (int group = 0; group < 6; ++group)
        for (int row = 0; row < 4; ++row)
            check(f.state.menuTexts[std::size_t(group * 4 + row)] == line(42 + group * 5 + row),
                  "menu texts from lines 42 to 70");
    return 0;
}
