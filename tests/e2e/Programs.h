#pragma once
// The built tessera-cli and tessera-sim as a user runs them, each test in a folder of its own that
// is also its $XDG_CONFIG_HOME, so COMn aliases of one test never reach another.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera::e2e {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder, made this process's $XDG_CONFIG_HOME; removed with everything in it at the end.
class TestHome {
  public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Where the editor's port mapping looks for COMn aliases.
    std::string PortsFolder() const { return path_ + "/tessera/ports"; }

  private:
    std::string path_;
};

struct CliResult {
    int exitCode = -1;  // 128 + signal when killed
    std::string err;
};

// Runs tessera-cli with `args` to the end: no input, stdout discarded, stderr captured (a file,
// so no progress bar).
CliResult RunCli(const TestHome& home, const std::vector<std::string>& args);

// tessera-cli started as RunCli starts it, left running so a test can signal it; or another of
// the built programs, named by the variable that holds its path.
class RunningCli {
  public:
    RunningCli(const TestHome& home, const std::vector<std::string>& args,
               const char* programVariable = "TESSERA_CLI");
    ~RunningCli();  // kills it if it still runs
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    // True once its stderr holds `text`; false when it ended first or `limit` ran out.
    bool SaidWithin(const std::string& text, std::chrono::milliseconds limit) const;
    void Signal(int signal) const;
    // Waits for it to end.
    CliResult Finish();

  private:
    pid_t pid_ = -1;
    std::string errPath_;
};

// tessera-sim serving COM1 in `home`'s ports folder.
class Simulator {
  public:
    // Starts it and waits (with a deadline) until it says "ready".
    Simulator(const TestHome& home, const std::vector<std::string>& args);
    ~Simulator();  // stops it if still running
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool Ready() const { return ready_; }
    // SIGTERM, then waits for it; its exit code, 128 + signal when killed, -1 when not running.
    int Stop();
    // Anything it said on stderr.
    std::string Errors() const;

  private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string errPath_;
};

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

}  // namespace tessera::e2e
