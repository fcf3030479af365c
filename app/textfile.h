// Sequential reading of the tester's plain text files (menutexts.txt, DTCtexts.txt).
#pragma once

#include <stdexcept>
#include <string>

// A text file that cannot be opened or read. The tick shows what() in the error box, with a
// full stop added.
class InOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lines end at a carriage return; a line feed right after it is dropped, a line feed alone
// is part of the line. A byte 26 (control-Z) ends the file. Bytes are kept as they are.
class TextFile {
public:
    // Opens `name` in the working directory; throws InOutError ("File not found", ...).
    explicit TextFile(const std::string& name);

    bool eof() const { return pos_ >= end_; }
    // The next line without its ending; an empty text once the file has ended.
    std::string readLine();

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};
