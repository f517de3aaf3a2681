/*
 * Carries out the POSIX side of reading files and saving them whole. ReadFilePrefix judges the
 * path with stat, opens it without blocking, checks it again through the descriptor and reads up
 * to a limit. WriteFileAtomically resolves the target through ResolveSaveTarget, fills a
 * TemporaryFile in the target's folder, copies the old file's attributes, writes and syncs the
 * bytes, then has the temporary put in place and syncs the folder. CheckSaveTarget runs the same
 * resolution and makes a probe temporary without writing. SameFile compares device and inode
 * numbers from that same resolution.
 */
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Messages.h"
#include "platform/posix/KeepAttributes.h"
#include "platform/posix/SaveTarget.h"
#include "platform/posix/TemporaryFile.h"

namespace tessera {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Closes the descriptor it holds when it goes out of scope, so every early return below releases
// it; a negative value means nothing was opened and is left alone.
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

  private:
    int fd_;
};

// The rename is only durable once the folder itself reaches the disk.
void SyncFolder(const std::string& folder) {
    // A folder that cannot be opened is skipped, since the rename has already happened by now.
    Fd handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0) {
        ::fsync(handle.get());  // the new file is complete either way; nothing to report
    }
}

// Writes every byte, resuming after short writes, then fsyncs; returns 0 or the errno that stopped
// it. A write cut by a signal is retried unless TemporaryFile reports an interruption, in which
// case EINTR is returned and the save stops.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR && !TemporaryFile::Interrupted()) {
                continue;
            }
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// oldFileKept is set only when the resolved target existed and was a regular file.
FileWrite Refused(const SaveTarget& target, std::string error) {
    FileWrite result;
    result.error = std::move(error);
    result.oldFileKept = target.exists && S_ISREG(target.old.st_mode);
    return result;
}

}  // namespace

FileRead ReadFilePrefix(const std::string& path, std::size_t limit) {
    FileRead result;
    // Judged before it is opened: opening some devices acts on them, and a pipe may block.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.error = Reason(errno);
        return result;
    }
    if (std::string refusal = NotARegularFile(info.st_mode); !refusal.empty()) {
        result.error = std::move(refusal);
        return result;
    }
    // Should it have been swapped for a pipe meanwhile, this open still returns at once.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        result.error = Reason(errno);
        return result;
    }
    if (std::string refusal = NotARegularFile(info.st_mode); !refusal.empty()) {
        result.error = std::move(refusal);
        return result;
    }
    result.fileSize = static_cast<std::uint64_t>(info.st_size);
    // The buffer is sized to the limit up front and shrunk to what was read; a limit of 0 reads
    // nothing yet still reports fileSize from fstat.
    result.bytes.resize(limit);
    std::size_t filled = 0;
    // Ends at the limit or at end of file, when read returns 0; a file shorter than the limit
    // gives fewer bytes.
    while (filled < limit) {
        const ssize_t n = ::read(fd.get(), result.bytes.data() + filled, limit - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = Reason(errno);
            // A failed result carries no partial bytes.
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

FileWrite WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                              const SaveTestHooks& hooks) {
    const SaveTarget target = ResolveSaveTarget(path);
    if (!target.error.empty()) {
        return Refused(target, target.error);
    }
    // A new file gets what a plain create gives it (0666 less the umask).
    TemporaryFile file(target.folder, target.exists ? target.old.st_mode & 07777 : 0666, hooks);
    if (file.Fd() < 0) {
        return Refused(target, FolderRefusal(target.folder, file.Error()));
    }
    std::string notKept;
    // Attributes are copied before the bytes are written; only a failure to set the permission
    // bits stops the save, while attributes that could not be kept end up in notKept.
    int error = target.exists ? KeepAttributes(file.Fd(), target.path, target.old, notKept) : 0;
    if (error == 0) {
        error = WriteAll(file.Fd(), bytes);
    }
    if (error == 0) {
        // The BytesWritten step is marked for test hooks only after every byte has been synced and
        // before the temporary takes the target's name.
        file.Step(SaveStep::BytesWritten);
        error = file.PutInPlace(target.path, target.exists);
    }
    // Once the new file is in place the save has happened, whatever signal comes after.
    if (error != 0) {
        // While TemporaryFile reports an interruption, the interruption message is given instead
        // of the errno text.
        return Refused(target,
                       TemporaryFile::Interrupted() ? msg::kSaveInterrupted : Reason(error));
    }
    // Reached only on success, so a failed save never syncs the folder.
    SyncFolder(target.folder);
    FileWrite result;
    result.ok = true;
    result.notKept = std::move(notKept);
    return result;
}

FileWrite CheckSaveTarget(const std::string& path) {
    const SaveTarget target = ResolveSaveTarget(path);
    if (!target.error.empty()) {
        return Refused(target, target.error);
    }
    // Creating a temporary file in the folder is the test of whether it takes a new file; nothing
    // is written to it.
    const TemporaryFile probe(target.folder, 0600);
    if (probe.Fd() < 0) {
        return Refused(target, FolderRefusal(target.folder, probe.Error()));
    }
    FileWrite result;
    result.ok = true;
    return result;
}

// If either side exists, device and inode decide, so one existing and one missing file are never
// the same. When neither exists, an empty resolved path gives false; otherwise "a/x" and
// "a/../a/x" both resolve to the folder "a", which stat shows is one inode, and to the same last
// part, so they match.
bool SameFile(const std::string& first, const std::string& second) {
    const SaveTarget one = ResolveSaveTarget(first);
    const SaveTarget other = ResolveSaveTarget(second);
    if (one.exists || other.exists) {
        return one.exists && other.exists && one.old.st_dev == other.old.st_dev &&
               one.old.st_ino == other.old.st_ino;
    }
    if (one.path.empty() || other.path.empty()) {
        return false;
    }
    // Two names still to be made: the same folder, reached any way, and the same last part.
    struct stat oneFolder {};
    struct stat otherFolder {};
    return ::stat(one.folder.c_str(), &oneFolder) == 0 &&
           ::stat(other.folder.c_str(), &otherFolder) == 0 &&
           oneFolder.st_dev == otherFolder.st_dev && oneFolder.st_ino == otherFolder.st_ino &&
           NameOf(one.path) == NameOf(other.path);
}

// Needs read and search permission on the folder so that it can be listed; an empty path is false.
bool FolderExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace tessera
