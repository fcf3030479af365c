#include "textfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// Only a regular file is a text file. A folder is refused as the desktop refuses it; a FIFO
// or a device under the file's name would block the open, or the reads, and with them the
// whole window, until some other program wrote to it.
std::FILE* openRegularFile(const std::string& name) {
#ifdef _WIN32
    std::error_code ec;
    const auto status = std::filesystem::status(name, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw InOutError("Access denied");
    errno = 0;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) throw InOutError(describeOpenError(errno ? errno : ENOENT));
    return file;
#else
    // Non-blocking, so that a FIFO opens at once and can be looked at and refused.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw InOutError(describeOpenError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw InOutError("Access denied");
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int err = errno;
        ::close(fd);
        throw InOutError(describeOpenError(err));
    }
    return file;
#endif
}

}  // namespace

TextFile::TextFile(const std::string& name) : file_(nullptr, &std::fclose) {
    file_.reset(openRegularFile(name));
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
