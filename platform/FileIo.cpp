#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tessera {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Saving through a symlink replaces the file it points to, not the link.
std::string ResolvedTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

// Created like a plain create would (0666 less the umask), without mkstemp's fixed 0600.
Fd CreateTemporaryBeside(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        FolderOf(target) + "/.tessera-save-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return Fd(fd);
        }
    }
    return Fd(-1);
}

// The rename is only durable once the folder itself reaches the disk.
void SyncFolder(const std::string& target) {
    Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::fsync(folder.get());  // the new file is complete either way; nothing to report
    }
}

}  // namespace

FileRead ReadFilePrefix(const std::string& path, std::size_t limit) {
    FileRead result;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.error = Reason();
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.error = Reason();
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.error = std::strerror(EISDIR);
        return result;
    }
    result.fileSize = static_cast<std::uint64_t>(info.st_size);
    result.bytes.resize(limit);
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t n = ::read(fd.get(), result.bytes.data() + filled, limit - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = Reason();
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    result.bytes.resize(filled);
    result.ok = true;
    return result;
}

std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string target = ResolvedTarget(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A rename would replace even a read-only file; refuse it as a plain open would.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        return Reason();
    }
    std::string tmp;
    Fd fd = CreateTemporaryBeside(target, tmp);
    if (fd.get() < 0) {
        return Reason();
    }
    const auto fail = [&tmp](const std::string& reason) {
        ::unlink(tmp.c_str());
        return reason;
    };
    if (exists && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return fail(Reason());
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(Reason());
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) {
        return fail(Reason());
    }
    if (::close(fd.release()) != 0) {
        return fail(Reason());
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        return fail(Reason());
    }
    SyncFolder(target);
    return {};
}

}  // namespace tessera
