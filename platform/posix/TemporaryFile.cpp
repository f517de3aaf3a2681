#include "platform/posix/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/posix/SaveTarget.h"

namespace tessera {
namespace {

constexpr std::array<int, 3> kCleanedSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kLongestName = 256;  // one name in a folder, as NAME_MAX allows

// What the signal handler touches: plain data, set before it can run.
char g_name[kLongestName];
volatile std::sig_atomic_t g_folderFd = -1;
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

// Async-signal-safe: unlinkat, sigaction and raise only.
void RemoveNamedTemporary(int signal) {
    const int savedErrno = errno;
    if (g_named != 0) {
        ::unlinkat(g_folderFd, g_name, 0);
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

void Arm(int folderFd, const std::string& name) {
    std::memcpy(g_name, name.c_str(), name.size() + 1);
    g_folderFd = folderFd;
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

// The process that made a hidden save file, from its name; 0 when the name is not one of ours.
pid_t MakerOf(const char* name) {
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    if (std::strncmp(name, kTemporaryPrefix, prefix) != 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(name + prefix, &end, 10);
    return end != name + prefix && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool ProcessGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& folder, mode_t mode, const SaveTestHooks& hooks)
    : lock_(g_oneSaveAtATime), hooks_(hooks) {
    InstallHandlers();
    // A path handle needs no right to list the folder, only to pass through it.
    folderFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        error_ = errno;
        return;
    }
    RemoveLeftovers();
    if (!hooks.namedTemporary && UnnamedFilesLinkable()) {
        fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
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
        ::unlinkat(folderFd_, name_.c_str(), 0);
        Disarm();
    }
    if (folderFd_ >= 0) {
        ::close(folderFd_);
    }
    RestoreHandlers();
}

// A kill between naming the new file and renaming it leaves a complete hidden file; those of
// processes that are gone (and were ours to remove) go before this save makes another.
void TemporaryFile::RemoveLeftovers() const {
    const int listing = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (folder == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;  // nothing to tidy is no reason to refuse the save
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t maker = MakerOf(entry->d_name);
        struct stat info {};
        if (maker == 0 || maker == self || !ProcessGone(maker) ||
            ::fstatat(folderFd_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            continue;
        }
        ::unlinkat(folderFd_, entry->d_name, 0);
    }
    ::closedir(folder);
}

int TemporaryFile::MakeNamed(mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = kTemporaryPrefix + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(counter.fetch_add(1));
        Arm(folderFd_, name);  // before the file exists, so no moment passes with it unguarded
        const int fd =
            ::openat(folderFd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    const std::string stem = kTemporaryPrefix + std::to_string(::getpid()) + "-l";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(counter.fetch_add(1));
        Arm(folderFd_, name);
        if (::linkat(AT_FDCWD, source.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
    const std::string base = NameOf(target);
    if (name_.empty()) {
        const std::string self = SelfPath(fd_);
        if (!replacing) {
            if (::linkat(AT_FDCWD, self.c_str(), folderFd_, base.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
    if (::renameat(folderFd_, name_.c_str(), folderFd_, base.c_str()) != 0) {
        return errno;
    }
    Disarm();
    name_.clear();
    return 0;
}

int TemporaryFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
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
