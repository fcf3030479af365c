// The line reader of the tester's text files: where lines end and where the file ends.
#include "diag/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const ReadCase readCases[] = {
    {"carriage return ends a line", "one\rtwo", {"one", "two"}},
    {"line feed after it is dropped", "one\r\ntwo\r\n", {"one", "two"}},
    {"line feed alone stays in the line", "one\ntwo\r", {"one\ntwo"}},
    {"control-Z ends the file", std::string("one\r\ntwo\x1Athree\r\n"), {"one", "two"}},
    {"control-Z first", std::string("\x1Aone\r\n"), {}},
    {"empty file", "", {}},
    {"empty lines count", "\r\r\nlast", {"", "", "last"}},
    {"bytes above 127 kept", "\xC7\xFE\r\n", {"\xC7\xFE"}},
};

std::vector<std::string> readAll(const std::string& bytes) {
    const std::string name = ::testing::TempDir() + "textfile_case.txt";
    std::ofstream(name, std::ios::binary) << bytes;
    TextFile file(name);
    std::vector<std::string> lines;
    while (!file.eof()) lines.push_back(file.readLine());
    EXPECT_EQ(file.readLine(), "") << "a file that has ended reads as empty lines";
    std::remove(name.c_str());
    return lines;
}

}  // namespace

TEST(TextFile, SplitsLinesAndEndsAsTheFileSays) {
    for (const ReadCase& c : readCases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
}

TEST(TextFile, FileThatCannotBeOpenedRaisesTheErrorShown) {
    try {
        TextFile file(::testing::TempDir() + "no-such-file.txt");
        FAIL() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_THROW(TextFile file(::testing::TempDir()), InOutError);
}

// A FIFO would block the open until a writer came, and a device could feed bytes for ever:
// anything but a regular file is refused at once, as a folder is.
TEST(TextFile, OnlyARegularFileIsRead) {
    const std::string fifo = ::testing::TempDir() + "fifo-menutexts.txt";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, ::testing::TempDir(), std::string("/dev/zero")}) {
        try {
            TextFile file(name);
            ADD_FAILURE() << name << ": no error raised";
        } catch (const InOutError& e) {
            EXPECT_STREQ(e.what(), "Access denied") << name;
        }
    }
    std::remove(fifo.c_str());
}
