#include "textfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string describeOpenError(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return "File not found";
        case EACCES:
        case EPERM:
            return "Access denied";
        default:
            return std::strerror(err);
    }
}

constexpr int controlZ = 26;

}  // namespace

TextFile::TextFile(const std::string& name) : file_(nullptr, &std::fclose) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) throw InOutError("Access denied");
    errno = 0;
    file_.reset(std::fopen(name.c_str(), "rb"));
    if (!file_) throw InOutError(describeOpenError(errno ? errno : ENOENT));
    // An empty file, or one that starts with control-Z, has ended before its first line.
    const int first = nextByte();
    if (first != EOF) std::ungetc(first, file_.get());
}

// The next byte, or EOF at the end of the file or at control-Z.
int TextFile::nextByte() {
    if (ended_) return EOF;
    const int c = std::fgetc(file_.get());
    if (c == EOF && std::ferror(file_.get())) throw InOutError("Read error");
    if (c == EOF || c == controlZ) ended_ = true;
    return ended_ ? EOF : c;
}

std::string TextFile::readLine() {
    std::string line;
    for (int c = nextByte(); c != EOF; c = nextByte()) {
        if (c != '\r') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        const int after = nextByte();
        if (after != EOF && after != '\n') std::ungetc(after, file_.get());
        break;
    }
    // Look ahead, so that eof() is true as soon as no line is left.
    const int next = nextByte();
    if (next != EOF) std::ungetc(next, file_.get());
    return line;
}
