/*
 * Gives each test a private temporary config folder and runs the simulator binary as a child
 * process against it. TempConfigHome creates the folder with mkdtemp, points this process's
 * XDG_CONFIG_HOME at it and deletes it on destruction. SimProcess forks and execs the binary with
 * stdout and stderr on pipes, then blocks until the child prints its device path and "ready". Wait
 * reaps the child only once: it caches the decoded status and drains stderr into the error text,
 * so any later Stop or Wait returns the same status.
 */
#include "tests/sim/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace tessera::testing {

TempConfigHome::TempConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
    ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    ::unsetenv("TESSERA_PORTS_DIR");  // it would take precedence over the folder above
}

TempConfigHome::~TempConfigHome() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

SimProcess::SimProcess(const TempConfigHome& home, std::vector<std::string> extraArgs) {
    // A "--com 1" default is added only when the caller gave no "--com", and it goes before the
    // extra arguments.
    std::vector<std::string> args = {TESSERA_SIM_BINARY, "--ports-dir", home.PortsFolder()};
    if (std::find(extraArgs.begin(), extraArgs.end(), "--com") == extraArgs.end()) {
        args.insert(args.end(), {"--com", "1"});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int out[2];
    int err[2];
    // If either pipe fails, pid_ stays -1, so Stop and Wait just return the initial status_ of -1.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    pid_ = ::fork();
    // In the child, dup2 copies carry no close-on-exec flag, so only the pipe ends mapped onto
    // stdout and stderr survive execv.
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    errorPipe_ = err[0];
    // Read "<path>\nready\n"; a simulator that says nothing in 10 s has failed.
    std::string text;
    bool closed = false;
    // Output may arrive in pieces, so reads accumulate until "ready\n" appears; a poll timeout
    // leaves closed false, while end of file sets it.
    while (text.find("ready\n") == std::string::npos) {
        pollfd watched{out[0], POLLIN, 0};
        if (::poll(&watched, 1, 10'000) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    const std::size_t newline = text.find('\n');
    // The device path is everything before the first newline, e.g. "abc\nready\n" gives "abc".
    ready_ = text.find("ready\n") != std::string::npos && newline != std::string::npos;
    if (ready_) {
        devicePath_ = text.substr(0, newline);
    } else if (closed) {
        Wait();  // it gave up by itself: keep its own status
    } else {
        Stop(SIGKILL);  // stuck before "ready", perhaps with SIGTERM still blocked
    }
}

SimProcess::~SimProcess() {
    Stop(SIGTERM);
}

int SimProcess::Stop(int signal) {
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
    return Wait();
}

int SimProcess::Wait() {
    if (pid_ <= 0) {
        return status_;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child killed by SIGTERM (15) yields 143, and one that failed to exec yields 127.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    char buffer[512];
    ssize_t got = 0;
    // The write end was closed in the parent and the child has exited, so this loop reads stderr
    // through to end of file.
    while ((got = ::read(errorPipe_, buffer, sizeof buffer)) > 0) {
        errors_.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(errorPipe_);
    errorPipe_ = -1;
    return status_;
}

}  // namespace tessera::testing
