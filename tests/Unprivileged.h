#pragma once
// Tests run as root in CI; some behaviours exist only for ordinary users, so parts of a test
// drop to the unprivileged user `nobody`.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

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

// Runs this test program again as `nobody` on the tests `filter` picks (a --gtest_filter
// pattern); its exit code (125: could not become nobody, 127: could not run the program), with
// everything it printed in `output`.
inline int RerunAsNobody(const std::string& filter, std::string& output) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return -1;
    }
    std::string filterArgument = "--gtest_filter=" + filter;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        if (!BecomeNobody()) {
            ::_exit(125);
        }
        ::setenv("TMPDIR", "/tmp", 1);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filterArgument.data(), nullptr};
        ::execv(self, argv);
        ::_exit(127);
    }
    ::close(pipe[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tessera::test
