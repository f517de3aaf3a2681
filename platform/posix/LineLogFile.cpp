#include "platform/LineLogFile.h"

#include <cerrno>
#include <cstring>

namespace tessera {

LineLogFile::~LineLogFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::string LineLogFile::Open(const std::string& path) {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = std::fopen(path.c_str(), "w");
    return file_ == nullptr ? std::strerror(errno) : std::string();
}

void LineLogFile::Append(std::string_view text) {
    if (file_ != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
}

}  // namespace tessera
