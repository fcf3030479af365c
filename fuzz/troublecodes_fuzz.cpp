// Looks up a trouble code in an arbitrary DTCtexts.txt with an arbitrary template: the row
// must end up showing the file's last line that begins with the code's five characters,
// else the template with those characters over its first five.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "diag/troublecodes.h"
#include "support.h"

namespace {

class NoPort : public BytePort {
public:
    void openPort(std::uint8_t) override {}
    void purgePort() override {}
    void writeByte(std::uint8_t) override {}
    std::uint8_t readByte(std::uint16_t) override { return 0; }
    void closePort() override {}
    bool timedOut() const override { return true; }
};

class NoMessages : public UserMessages {
public:
    void showMessage(const std::string&) override {}
    void showError(const std::string&) override {}
};

TForm1& form() {
    static NoPort port;
    static NoMessages messages;
    static TForm1 window(
        port, [](int) {}, messages);
    return window;
}

// The model: P, C, B or U from the two top bits, then the low 14 bits in four hex digits.
std::string codeChars(std::uint16_t code) {
    char chars[8];
    std::snprintf(chars, sizeof chars, "%c%04X", "PCBU"[code >> 14], code & 0x3FFF);
    return chars;
}

std::string expectedRow(const std::string& file, const std::string& dtcTemplate,
                        const std::string& chars) {
    std::string shown;
    bool found = false;
    for (const std::string& line : fuzzsupport::referenceLines(file)) {
        if (line.rfind(chars, 0) != 0) continue;
        shown = line;
        found = true;
    }
    if (found) return shown;
    shown = dtcTemplate.size() < 5 ? dtcTemplate + std::string(5 - dtcTemplate.size(), ' ')
                                   : dtcTemplate;
    return chars + shown.substr(5);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startQt();
    fuzzsupport::enterScratchFolder();
    form().Timer1->stop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::check;
    FuzzedDataProvider input(data, size);
    const std::uint16_t code = input.ConsumeIntegral<std::uint16_t>();
    const std::string dtcTemplate = input.ConsumeRandomLengthString(80);
    const std::string file = input.ConsumeRemainingBytesAsString();
    fuzzsupport::writeFile(dtcFileName, reinterpret_cast<const std::uint8_t*>(file.data()),
                           file.size());

    TForm1& f = form();
    f.state.dtcTemplate = dtcTemplate;
    const std::string chars = codeChars(code);
    check(formatDtc(code) == chars, "five characters of the code");
    lookupDtcText(f, *f.ekd1, code);
    check(f.ekd1->Value() == expectedRow(file, dtcTemplate, chars), "the row shown");
    return 0;
}
