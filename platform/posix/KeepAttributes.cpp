#include "platform/posix/KeepAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessera {
namespace {

// Owner and group first: changing them clears set-id bits, which the mode then puts back.
int KeepOwnerAndMode(int fd, const struct stat& old) {
    // Best effort: a user who may not give the file away may still keep a group they are in;
    // failing both leaves the new file the user's own, which the mode below still protects.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        errno = 0;
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// The names of a file's extended attributes (those the user may see); none where the file
// system has none.
std::vector<std::string> AttributeNames(const std::string& path) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size <= 0) {
            return {};
        }
        std::vector<char> list(static_cast<std::size_t>(size));
        const ssize_t got = ::llistxattr(path.c_str(), list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue;  // one was added meanwhile
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; got > 0 && at < static_cast<std::size_t>(got);) {
            names.emplace_back(list.data() + at);
            at += names.back().size() + 1;
        }
        return names;
    }
    return {};
}

// Copies one attribute; 0, or the system's error number.
int CopyAttribute(int fd, const std::string& path, const std::string& name) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            return errno == ENODATA ? 0 : errno;  // gone meanwhile: nothing to keep
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0) {
            if (errno == ERANGE) {
                continue;
            }
            return errno == ENODATA ? 0 : errno;
        }
        return ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0
                   ? 0
                   : errno;
    }
    return ERANGE;
}

}  // namespace

int KeepAttributes(int fd, const std::string& oldPath, const struct stat& old,
                   std::string& notKept) {
    if (const int error = KeepOwnerAndMode(fd, old); error != 0) {
        return error;
    }
    // After the mode: an access ACL sets the mode's group bits to its mask, as on the old file.
    std::string names;
    int firstError = 0;
    for (const std::string& name : AttributeNames(oldPath)) {
        if (const int error = CopyAttribute(fd, oldPath, name); error != 0) {
            names += (names.empty() ? "" : ", ") + name;
            firstError = firstError == 0 ? error : firstError;
        }
    }
    notKept = names.empty() ? std::string() : names + ": " + std::strerror(firstError);
    return 0;
}

}  // namespace tessera
