// Reads arbitrary bytes as a text file line by line: the reader must hand out exactly the
// lines of the plain model in fuzz/support.h, report the end after the last one, and never
// throw on a file that opened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diag/textfile.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::check;
    fuzzsupport::writeFile("lines.txt", data, size);
    const std::vector<std::string> expected =
        fuzzsupport::referenceLines(std::string(reinterpret_cast<const char*>(data), size));

    TextFile file("lines.txt");
    std::vector<std::string> lines;
    while (!file.eof()) {
        check(lines.size() <= size, "more lines than bytes");
        lines.push_back(file.readLine());
    }
    check(lines == expected, "lines differ from the model");
    check(file.readLine().empty(), "a line after the end");
    return 0;
}
