#include "platform/LineLogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/windows/WinText.h"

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
    // Binary, so the log's line ends are the same bytes on every system.
    file_ = ::_wfopen(Widen(path).c_str(), L"wb");
    return file_ == nullptr ? std::strerror(errno) : std::string();
}

void LineLogFile::Append(std::string_view text) {
    if (file_ != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
}

}  // namespace tessera
