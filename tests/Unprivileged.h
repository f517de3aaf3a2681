#pragma once
// Tests run as root in CI; some behaviours exist only for ordinary users, so parts of a test
// drop to the unprivileged user `nobody`.

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace tessera::test {

struct UserIds {
    uid_t uid;
    gid_t gid;
};

// The ids of `nobody`, when the system has that user.
inline std::optional<UserIds> NobodyIds() {
    const passwd* entry = ::getpwnam("nobody");
    if (entry == nullptr) {
        return std::nullopt;
    }
    return UserIds{entry->pw_uid, entry->pw_gid};
}

// In a child process: becomes `nobody` for good. False when that is not possible.
inline bool BecomeNobody() {
    const auto ids = NobodyIds();
    return ids && ::setgroups(0, nullptr) == 0 && ::setgid(ids->gid) == 0 &&
           ::setuid(ids->uid) == 0 && ::geteuid() == ids->uid;
}

}  // namespace tessera::test
