#include "platform/posix/TemporaryFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tessera {
namespace {

constexpr std::array<int, 3> kCleanedSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kLongestName = 8192;

// What the signal handler touches: plain data, set before it can run.
char g_name[kLongestName];
volatile std::sig_atomic_t g_named = 0;
volatile std::sig_atomic_t g_interrupted = 0;
std::array<struct sigaction, kCleanedSignals.size()> g_previous{};
std::array<bool, kCleanedSignals.size()> g_installed{};

std::mutex g_oneSaveAtATime;

std::size_t IndexOf(int signal) {
    std::size_t index = 0;
    while (index + 1 < kCleanedSignals.size() && kCleanedSignals[index] != signal) {
        ++index;
    }
    return index;
}

// Async-signal-safe: unlink, sigaction and raise only.
void RemoveNamedTemporary(int signal) {
    const int savedErrno = errno;
    if (g_named != 0) {
        ::unlink(g_name);
        g_named = 0;
    }
    g_interrupted = 1;
    // The signal then does what it would have done without the save (mostly: end the program).
    ::sigaction(signal, &g_previous[IndexOf(signal)], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void InstallHandlers() {
    g_interrupted = 0;
    for (std::size_t i = 0; i < kCleanedSignals.size(); ++i) {
        g_installed[i] = false;
        struct sigaction current {};
        // An ignored signal stays ignored: it cannot interrupt the save.
        if (::sigaction(kCleanedSignals[i], nullptr, &current) != 0 ||
            current.sa_handler == SIG_IGN) {
            continue;
        }
        g_previous[i] = current;
        struct sigaction ours {};
        ours.sa_handler = RemoveNamedTemporary;
        ::sigemptyset(&ours.sa_mask);
        for (const int other : kCleanedSignals) {
            ::sigaddset(&ours.sa_mask, other);
        }
        ours.sa_flags = SA_RESTART;
        g_installed[i] = ::sigaction(kCleanedSignals[i], &ours, nullptr) == 0;
    }
}

void RestoreHandlers() {
    for (std::size_t i = 0; i < kCleanedSignals.size(); ++i) {
        if (g_installed[i]) {
            ::sigaction(kCleanedSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    }
}

void Arm(const std::string& name) {
    std::memcpy(g_name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_named = 1;
}

void Disarm() {
    g_named = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Kernels and file systems without unnamed files say so in one of these ways.
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// An unnamed file gets its name through its /proc/self/fd entry.
bool UnnamedFilesLinkable() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

std::string SelfPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& folder, mode_t mode, const SaveTestHooks& hooks)
    : lock_(g_oneSaveAtATime), folder_(folder), hooks_(hooks) {
    InstallHandlers();
    if (!hooks.namedTemporary && UnnamedFilesLinkable()) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            Step(SaveStep::TemporaryMade);
            return;
        }
        if (!NoUnnamedFiles(errno)) {
            error_ = errno;
            return;
        }
    }
    fd_ = MakeNamed(mode);
    if (fd_ >= 0) {
        Step(SaveStep::TemporaryMade);
    }
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!name_.empty()) {
        ::unlink(name_.c_str());
        Disarm();
    }
    RestoreHandlers();
}

int TemporaryFile::MakeNamed(mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = folder_ + "/.tessera-save-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(counter.fetch_add(1));
        if (name.size() >= kLongestName) {
            error_ = ENAMETOOLONG;
            return -1;
        }
        Arm(name);  // before the file exists, so no moment passes with it unguarded
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            name_ = name;
            return fd;
        }
        error_ = errno;
        Disarm();
        if (error_ != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// The unnamed file under a hidden name of its own, from where a rename can replace the target.
int TemporaryFile::NameBeside(const std::string& source) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = folder_ + "/.tessera-save-" + std::to_string(::getpid()) + "-l";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(counter.fetch_add(1));
        if (name.size() >= kLongestName) {
            return ENAMETOOLONG;
        }
        Arm(name);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name_ = name;
            return 0;
        }
        const int error = errno;
        Disarm();
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

int TemporaryFile::PutInPlace(const std::string& target, bool replacing) {
    if (Interrupted()) {
        return EINTR;
    }
    if (name_.empty()) {
        const std::string self = SelfPath(fd_);
        if (!replacing) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        // No call links a file over an existing name, but a rename replaces one in one step.
        if (const int error = NameBeside(self); error != 0) {
            return error;
        }
        Step(SaveStep::NamedBesideTarget);
    }
    if (Interrupted()) {
        return EINTR;
    }
    if (::rename(name_.c_str(), target.c_str()) != 0) {
        return errno;
    }
    Disarm();
    name_.clear();
    return 0;
}

bool TemporaryFile::Interrupted() {
    return g_interrupted != 0;
}

void TemporaryFile::Step(SaveStep step) const {
    if (hooks_.atStep != nullptr) {
        hooks_.atStep(step);
    }
}

}  // namespace tessera
