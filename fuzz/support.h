// What the fuzz targets share: a headless Qt, a scratch working folder for the text files,
// and a plain model of how the tester's text files split into lines.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzsupport {

// One offscreen application for the whole run.
inline void startQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
}

// The files are read by name from the working directory, so each run works in a fresh
// folder of its own, removed when the run ends.
inline void enterScratchFolder() {
    static char folder[] = "/tmp/eobd-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// The lines a text file holds: the file ends at its end or at the first control-Z (26);
// a line ends at a carriage return, and a line feed right after it belongs to that ending.
inline std::vector<std::string> referenceLines(const std::string& bytes) {
    const std::string text = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find('\r', i), text.size());
        lines.push_back(text.substr(i, end - i));
        i = end;
        if (i == text.size()) break;
        ++i;  // the carriage return, and a line feed right after it
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return lines;
}

// Stops the run with the message when a check fails.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport
