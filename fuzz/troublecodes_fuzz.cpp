// Looks up a trouble code in an arbitrary DTCtexts.txt with an arbitrary template: the row
// must end up showing the file's last line that begins with the code's five characters,
// else the template with those characters over its first five.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "diag/troublecodes.h"
#include "support.h"
#include "window.h"

namespace {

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
    fuzzsupport::form();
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

    TForm1& f = fuzzsupport::form();
    f.state.dtcTemplate = dtcTemplate;
    const std::string chars = codeChars(code);
    check(formatDtc(code) == chars, "five characters of the code");
    lookupDtcText(f.context(), *f.ekd1, code);
    check(f.ekd1->Value() == expectedRow(file, dtcTemplate, chars), "the row shown");
    return 0;
}
