#pragma once
// Runs tessera-sim for a test, with a port-alias folder of the test's own.

#include <string>
#include <vector>

namespace tessera::testing {

// A fresh $XDG_CONFIG_HOME for this test, removed at the end; COMn aliases go in its
// tessera/ports folder, where the editor's port mapping looks.
class TempConfigHome {
  public:
    TempConfigHome();
    ~TempConfigHome();
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;
    const std::string& Path() const { return path_; }
    std::string PortsFolder() const { return path_ + "/tessera/ports"; }

  private:
    std::string path_;
};

class SimProcess {
  public:
    // Starts tessera-sim serving COM1 (unless --com is given) in `home`'s ports folder; waits
    // until it says "ready".
    SimProcess(const TempConfigHome& home, std::vector<std::string> extraArgs = {});
    ~SimProcess();  // stops it with SIGTERM if still running
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Ready() const { return ready_; }
    const std::string& DevicePath() const { return devicePath_; }
    // Sends `signal` and waits for the process to end; returns its exit status (or 128 + signal).
    // One that ended before "ready" has already been waited for: its status again.
    int Stop(int signal);
    // What it wrote on stderr, once it has ended.
    const std::string& Errors() const { return errors_; }

  private:
    int Wait();

    int pid_ = -1;
    int errorPipe_ = -1;
    int status_ = -1;
    bool ready_ = false;
    std::string devicePath_;
    std::string errors_;
};

}  // namespace tessera::testing
