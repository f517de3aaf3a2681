/*
 * Gives a simulator's pty a fixed name by putting a symbolic link to the pty device in a folder.
 * Create replaces only a stale link to a pty, and Remove deletes the link only if it is still the
 * one made. All work goes through an O_PATH descriptor to the folder and the *at calls. Each link
 * is judged after being moved to a private aside name, so an entry another process puts in place
 * meanwhile is moved back. Create comes first; Remove or a failed Create closes the descriptor,
 * after which Remove does nothing.
 */
#include "sim/PortAlias.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "platform/posix/SaveTarget.h"

namespace tessera::sim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPtyFolder = "/dev/pts/";

std::string Reason() {
    // Reads errno at once, so it must be called before any other call can change it.
    return std::strerror(errno);
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "/dev/pts/N": where the system puts the ptys that simulators serve.
bool IsPtyPath(const std::string& path) {
    if (path.size() <= kPtyFolder.size() || path.compare(0, kPtyFolder.size(), kPtyFolder) != 0) {
        return false;
    }
    // The rest must be non-empty and all digits: "/dev/pts/7" passes, while "/dev/pts/" and
    // "/dev/pts/ptmx" do not.
    return path.find_first_not_of("0123456789", kPtyFolder.size()) == std::string::npos;
}

}  // namespace

PortAlias::~PortAlias() {
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

std::string PortAlias::AsidePath() const {
    return (fs::path(folderPath_) / aside_).string();
}

std::string PortAlias::Describe(const std::string& entry) const {
    struct stat info {};
    if (::fstatat(folder_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return Reason();
    }
    if (!S_ISLNK(info.st_mode)) {
        return KindOf(info.st_mode);
    }
    char target[PATH_MAX];
    // readlinkat writes no terminating NUL, so the returned size bounds the text.
    const ssize_t size = ::readlinkat(folder_, entry.c_str(), target, sizeof target);
    return std::string(msg::kSimAliasLinkTo) +
           (size >= 0 ? std::string(target, static_cast<std::size_t>(size)) : Reason());
}

std::string PortAlias::Refusal(const std::string& path) const {
    return path + msg::kSimAliasExists + " (" + Describe(name_) + ")" + msg::kSimAliasChooseAnother;
}

bool PortAlias::IsStalePtyLink(const std::string& entry, struct stat& info) const {
    if (::fstatat(folder_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode)) {
        return false;
    }
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder_, entry.c_str(), target, sizeof target);
    // A target that fills the whole buffer may have been cut short, so it is not judged stale.
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof target) {
        return false;
    }
    const std::string device(target, static_cast<std::size_t>(size));
    if (!IsPtyPath(device)) {
        return false;
    }
    // The system hands a freed pty number out again: a killed simulator's may now be ours.
    struct stat pty {};
    // The link is also stale when the pty is gone. Any other lstat failure, such as a permission
    // error, leaves the link as it is.
    return device == device_ || (::lstat(device.c_str(), &pty) != 0 && errno == ENOENT);
}

bool PortAlias::IsOurLink(const std::string& entry) const {
    struct stat info {};
    if (::fstatat(folder_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode) || info.st_dev != linkDevice_ || info.st_ino != linkInode_) {
        return false;
    }
    char target[PATH_MAX];
    const ssize_t size = ::readlinkat(folder_, entry.c_str(), target, sizeof target);
    return size >= 0 && std::string(target, static_cast<std::size_t>(size)) == device_;
}

bool PortAlias::MoveWithin(const std::string& from, const std::string& to) const {
    if (::renameat2(folder_, from.c_str(), folder_, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // EEXIST and other errors fail outright; only EINVAL, from a file system without
    // RENAME_NOREPLACE, takes the fallback.
    if (errno != EINVAL) {
        return false;
    }
    // A file system without a rename that refuses to replace: a second name, then the first
    // one off; the link itself is linked, never what it leads to.
    if (::linkat(folder_, from.c_str(), folder_, to.c_str(), 0) != 0) {
        return false;
    }
    ::unlinkat(folder_, from.c_str(), 0);
    return true;
}

std::string PortAlias::Create(const std::string& folder, const std::string& name,
                              const std::string& device) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return folder + ": " + error.message();
    }
    const int opened = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        return folder + ": " + Reason();
    }
    folder_ = opened;
    folderPath_ = folder;
    name_ = name;
    // Includes the process id so that simulators sharing a folder use different aside names: name
    // "port" in process 4321 gives ".port.tessera-sim-4321".
    aside_ = "." + name + ".tessera-sim-" + std::to_string(::getpid());
    device_ = device;
    const std::string path = (fs::path(folder) / name).string();
    std::string problem;
    // symlinkat never replaces: whatever holds the name stays unless it is a stale link.
    if (::symlinkat(device.c_str(), folder_, name.c_str()) != 0) {
        if (errno != EEXIST) {
            problem = path + ": " + Reason();
        } else if (struct stat stale{}; !IsStalePtyLink(name, stale)) {
            problem = Refusal(path);
        } else {
            problem = ReplaceStale(stale, path);
        }
    }
    struct stat made {};
    // Records which entry the name now holds; Remove compares its device and inode to recognise
    // the link later.
    if (problem.empty() && ::fstatat(folder_, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) {
        problem = path + ": " + Reason();
    }
    if (!problem.empty()) {
        ::close(folder_);
        // Set to -1 so that a Remove after a failed Create does nothing.
        folder_ = -1;
        return problem;
    }
    linkDevice_ = made.st_dev;
    linkInode_ = made.st_ino;
    return {};
}

std::string PortAlias::ReplaceStale(const struct stat& stale, const std::string& path) {
    // Set aside first and judged again there, so a link put in its place meanwhile is not lost.
    if (!MoveWithin(name_, aside_)) {
        return Refusal(path);
    }
    struct stat moved {};
    // Only the entry judged stale, recognised by device and inode, is deleted; anything else found
    // aside is moved back.
    if (::fstatat(folder_, aside_.c_str(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameEntry(moved, stale)) {
        ::unlinkat(folder_, aside_.c_str(), 0);
        if (::symlinkat(device_.c_str(), folder_, name_.c_str()) == 0) {
            return {};
        }
        // Reached when the new link cannot be made, for instance because the name was taken
        // meanwhile.
        return path + ": " + Reason();
    }
    if (!MoveWithin(aside_, name_)) {
        // If moving back also fails, the message tells where the entry now sits.
        return FillMessage(msg::kSimAliasKeptAsideFormat, path) + AsidePath();
    }
    return Refusal(path);
}

std::string PortAlias::Remove() {
    if (folder_ < 0) {
        return {};
    }
    const std::string path = (fs::path(folderPath_) / name_).string();
    std::string warning;
    // Taken off its name in one step and judged where nobody else looks: what is judged ours is
    // what gets removed, and anything else goes back.
    if (MoveWithin(name_, aside_)) {
        if (IsOurLink(aside_)) {
            ::unlinkat(folder_, aside_.c_str(), 0);
        } else if (!MoveWithin(aside_, name_)) {
            warning = FillMessage(msg::kSimAliasKeptAsideFormat, path) + AsidePath();
        }
    } else if (errno != ENOENT) {
        warning = path + ": " + Reason();
    }
    ::close(folder_);
    folder_ = -1;
    return warning;
}

}  // namespace tessera::sim
