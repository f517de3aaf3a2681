/*
 * Reads the start of a file, and replaces a file whole, using POSIX calls and reporting each
 * failure as the system's error text. Fd closes its descriptor on every return unless the
 * descriptor has been released. WriteFileAtomically writes a temporary file in the target's
 * folder, gives it the target's mode, flushes it to disk and renames it over the target. On any
 * failure it removes the temporary file, so a partly written file never takes the target's name.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessera {
namespace {

std::string Reason() {
    // Must be called right after the failing call, before anything else can change errno.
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
    // Hands the descriptor over so that the destructor does not close it a second time.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// The temporary file is put in the target's folder because rename works only within one file
// system. For example, "data.bin" gives "." and "/x.bin" gives "/".
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkstemp makes 0600 files: give the new file what a plain create would, or the old file's bits.
mode_t ModeFor(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    // umask can only be read by setting it, so it is set and then restored at once. With a mask of
    // 022, a new file gets mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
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
    // A directory can be opened read-only, so it is refused here with the system's "is a
    // directory" text.
    if (S_ISDIR(info.st_mode)) {
        result.error = std::strerror(EISDIR);
        return result;
    }
    result.fileSize = static_cast<std::uint64_t>(info.st_size);
    // A read may return fewer bytes than asked, so the loop runs until the limit or the end of
    // file. Example: a 100-byte file read with a limit of 11772 ends with 100 bytes and a fileSize
    // of 100.
    result.bytes.resize(limit);
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t n = ::read(fd.get(), result.bytes.data() + filled, limit - filled);
        if (n < 0) {
            // A read interrupted by a signal is retried instead of being reported.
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
    std::string tmpl = FolderOf(path) + "/.tessera-save-XXXXXX";
    // mkstemp replaces the XXXXXX in tmpl in place, so tmp holds the name actually created.
    Fd fd(::mkstemp(tmpl.data()));
    if (fd.get() < 0) {
        return Reason();
    }
    const std::string tmp = tmpl;
    const auto fail = [&tmp](const std::string& reason) {
        ::unlink(tmp.c_str());
        return reason;
    };
    if (::fchmod(fd.get(), ModeFor(path)) != 0) {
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
    // The file is closed explicitly so that a close error is reported; release stops the
    // destructor from closing it again.
    if (::close(fd.release()) != 0) {
        return fail(Reason());
    }
    // rename replaces an existing target in one step, so the path names either the old file or the
    // complete new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        return fail(Reason());
    }
    return {};
}

}  // namespace tessera
