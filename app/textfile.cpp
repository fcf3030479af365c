#include "textfile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

constexpr char controlZ = 26;

}  // namespace

TextFile::TextFile(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) throw InOutError("Access denied");
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    if (!in) throw InOutError(describeOpenError(errno ? errno : ENOENT));
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw InOutError("Read error");
    end_ = bytes_.find(controlZ);
    if (end_ == std::string::npos) end_ = bytes_.size();
}

std::string TextFile::readLine() {
    if (eof()) return {};
    std::size_t cr = bytes_.find('\r', pos_);
    if (cr == std::string::npos || cr > end_) cr = end_;
    std::string line = bytes_.substr(pos_, cr - pos_);
    pos_ = cr;
    if (pos_ < end_) {
        ++pos_;  // the carriage return
        if (pos_ < end_ && bytes_[pos_] == '\n') ++pos_;
    }
    return line;
}
