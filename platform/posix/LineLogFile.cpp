#include "platform/LineLogFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Messages.h"
#include "device/LineLogFormat.h"
#include "platform/posix/KeepAttributes.h"
#include "platform/posix/SaveTarget.h"
#include "platform/posix/TemporaryFile.h"

namespace tessera {
namespace {

// A log that cannot hold even its first line (a full disk) is refused before it replaces anything.
int ProbeRoom(int fd) {
    std::string_view text = line_log::kHeader;
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : errno;
}

}  // namespace

LineLogFile::~LineLogFile() {
    Close();
}

void LineLogFile::Close() {
    if (handle_ != kClosed) {
        ::close(static_cast<int>(handle_));
        handle_ = kClosed;
    }
}

std::string LineLogFile::Open(const std::string& path) {
    Close();
    writeError_.clear();
    const SaveTarget target = ResolveSaveTarget(path);
    if (!target.error.empty()) {
        return target.error;
    }
    // The new log replaces the old one whole and at once, and is then written where it stands.
    TemporaryFile file(target.folder, target.exists ? target.old.st_mode & 07777 : 0666);
    if (file.Fd() < 0) {
        return FolderRefusal(target.folder, file.Error());
    }
    std::string notKept;  // an old log's attributes are kept where they can be, without a word
    int error = target.exists ? KeepAttributes(file.Fd(), target.path, target.old, notKept) : 0;
    if (error == 0) {
        error = ProbeRoom(file.Fd());
    }
    if (error == 0) {
        error = file.PutInPlace(target.path, target.exists);
    }
    if (error != 0) {
        return TemporaryFile::Interrupted() ? msg::kSaveInterrupted : std::strerror(error);
    }
    handle_ = file.Release();
    return {};
}

void LineLogFile::Append(std::string_view text) {
    if (handle_ == kClosed || !writeError_.empty()) {
        return;
    }
    const int fd = static_cast<int>(handle_);
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            writeError_ = std::strerror(n < 0 ? errno : EIO);
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace tessera
