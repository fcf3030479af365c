// Sequential reading of the tester's plain text files (menutexts.txt, DTCtexts.txt).
#pragma once

#include <cstdio>
#include <memory>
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
// The file is read as the lines are asked for, so a read that fails part-way throws after
// the lines before it were handed out.
class TextFile {
public:
    // Opens `name` in the working directory; throws InOutError ("File not found", ...).
    explicit TextFile(const std::string& name);

    bool eof() const { return ended_; }
    // The next line without its ending; an empty text once the file has ended. Throws
    // InOutError when the read fails.
    std::string readLine();

private:
    int nextByte();

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    bool ended_ = false;
};
