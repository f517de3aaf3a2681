#include "platform/posix/SaveTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "common/FillMessage.h"
#include "common/Messages.h"

namespace tessera {
namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows in one path

std::string Reason(int error) {
    return std::strerror(error);
}

// A folder as the user can find it again: "." and other relative names from the current folder.
std::string Shown(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') {
        return folder;
    }
    std::vector<char> current(PATH_MAX);
    if (::getcwd(current.data(), current.size()) == nullptr) {
        return folder;
    }
    const std::string base = current.data();
    return folder == "." ? base : base + "/" + folder;
}

// The kernel's rule for links in sticky, world-writable folders such as /tmp: a link another
// user made there is not followed, so nobody can aim someone else's save at a file of their
// choosing.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) {
        return true;  // the link was just found there; nothing to judge it by
    }
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

// Where a link points; 0, or the system's error number.
int ReadLink(const std::string& link, std::string& destination) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        return errno;
    }
    if (length == 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return length == 0 ? ENOENT : ENAMETOOLONG;
    }
    destination.assign(buffer.data(), static_cast<std::size_t>(length));
    return 0;
}

// A name that does not exist yet: its folder must.
void JudgeNewName(SaveTarget& target) {
    struct stat folder {};
    if (::stat(target.folder.c_str(), &folder) != 0) {
        target.error = FolderRefusal(target.folder, errno);
    } else if (!S_ISDIR(folder.st_mode)) {
        target.error = FolderRefusal(target.folder, ENOTDIR);
    }
}

void JudgeExistingFile(SaveTarget& target) {
    if (std::string refusal = NotARegularFile(target.old.st_mode); !refusal.empty()) {
        target.error = std::move(refusal);
        return;
    }
    // A rename would replace even a file the user may not write: refuse what a plain open
    // for writing would refuse (root may write what the system lets it).
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        target.error = Reason(errno);
    }
}

}  // namespace

const char* KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return msg::kKindRegularFile;
        case S_IFDIR:
            return msg::kKindFolder;
        case S_IFIFO:
            return msg::kKindFifo;
        case S_IFCHR:
            return msg::kKindCharacterDevice;
        case S_IFBLK:
            return msg::kKindBlockDevice;
        case S_IFSOCK:
            return msg::kKindSocket;
        default:
            return msg::kKindUnknown;
    }
}

std::string NotARegularFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    if (S_ISDIR(mode)) {
        return Reason(EISDIR);  // as the system says it, for reads and saves alike
    }
    return std::string(msg::kNotAFile) + " (" + KindOf(mode) + ")";
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0: a bare name is whole
}

std::string FolderRefusal(const std::string& folder, int error) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        error = errno;
        if (error == ENOENT) {
            return FillMessage(msg::kFolderMissingFormat, Shown(folder));
        }
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    }
    // A folder that is there but has no such file to make is one the system fills itself.
    const std::string reason = error == ENOENT ? msg::kFolderHoldsNoFiles : Reason(error);
    return FillMessage(msg::kFolderRefusesFormat, Shown(folder)) + ": " + reason;
}

SaveTarget ResolveSaveTarget(const std::string& path) {
    SaveTarget target;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            const int error = errno;
            target.path = current;
            target.folder = FolderOf(current);
            if (error == ENOENT) {
                JudgeNewName(target);
            } else {
                target.error = Reason(error);
            }
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.exists = true;
            target.old = info;
            break;
        }
        if (links == kMostLinks) {
            target.error = Reason(ELOOP);
            return target;
        }
        if (!MayFollow(current, info)) {
            target.error = Reason(EACCES) + " (" + msg::kForeignLinkNotFollowed + ")";
            return target;
        }
        std::string destination;
        if (const int error = ReadLink(current, destination); error != 0) {
            target.error = Reason(error);
            return target;
        }
        if (destination[0] != '/') {
            destination.insert(0, FolderOf(current) + "/");
        }
        current = std::move(destination);
    }
    target.path = current;
    target.folder = FolderOf(current);
    JudgeExistingFile(target);
    return target;
}

}  // namespace tessera
