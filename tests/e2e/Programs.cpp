#include "tests/e2e/Programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessera::e2e {
namespace {

// A simulator that has not said "ready" by then is broken, however loaded the machine is.
constexpr auto kReadyDeadline = std::chrono::seconds{30};

std::string ProgramPath(const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr || *path == '\0') {
        throw std::runtime_error(std::string(variable) +
                                 " is not set: run these tests through ctest");
    }
    return path;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts `program` with `args`; the file actions say where its standard streams go.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& arg : strings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    return pid;
}

// Its exit code, 128 + signal when killed, -1 when it cannot be waited for.
int WaitForExit(pid_t pid) noexcept {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TestHome::TestHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a test folder");
    }
    path_ = pattern;
    ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    ::unsetenv("TESSERA_PORTS_DIR");  // it would take precedence over the folder above
}

TestHome::~TestHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CliResult RunCli(const TestHome& home, const std::vector<std::string>& args) {
    return RunningCli(home, args).Finish();
}

RunningCli::RunningCli(const TestHome& home, const std::vector<std::string>& args,
                       const char* programVariable)
    : errPath_(home.File("cli-stderr")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    try {
        pid_ = Spawn(ProgramPath(programVariable), args, actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
}

RunningCli::~RunningCli() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        WaitForExit(pid_);
    }
}

bool RunningCli::SaidWithin(const std::string& text, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ReadText(errPath_).find(text) == std::string::npos) {
        siginfo_t ended{};
        const bool gone =
            pid_ <= 0 ||
            ::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid != 0;
        if (gone || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(10'000);
    }
    return true;
}

void RunningCli::Signal(int signal) const {
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

CliResult RunningCli::Finish() {
    CliResult result;
    result.exitCode = pid_ > 0 ? WaitForExit(pid_) : -1;
    pid_ = -1;
    result.err = ReadText(errPath_);
    return result;
}

Simulator::Simulator(const TestHome& home, const std::vector<std::string>& args)
    : errPath_(home.File("sim-stderr")) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    std::vector<std::string> all = {"--ports-dir", home.PortsFolder(), "--com", "1"};
    all.insert(all.end(), args.begin(), args.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    try {
        pid_ = Spawn(ProgramPath("TESSERA_SIM"), all, actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[0]);
        ::close(out[1]);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // It prints the pty's path, then "ready" once the alias is in place.
    const auto deadline = std::chrono::steady_clock::now() + kReadyDeadline;
    std::string said;
    while (said.find("ready\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;  // it ended before it was ready
        }
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    ready_ = said.find("ready\n") != std::string::npos;
}

Simulator::~Simulator() {
    Stop();
}

int Simulator::Stop() {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    const int code = WaitForExit(pid_);
    pid_ = -1;
    return code;
}

std::string Simulator::Errors() const {
    return ReadText(errPath_);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace tessera::e2e
