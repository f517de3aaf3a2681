#pragma once
// Serves a simulated processor on a pseudo-terminal in real time: the editor opens the pty's
// device side as its serial port, and the processor's answers go out at the line rate in force.

#include <optional>
#include <string>

#include "device/Clock.h"
#include "sim/Line.h"
#include "sim/PortAlias.h"
#include "sim/Processor.h"
#include "sim/Trace.h"

namespace tessera::sim {

class PtyServer {
  public:
    PtyServer(Processor& processor, Clock& clock, Trace& trace)
        : processor_(processor), clock_(clock), trace_(trace), transmitter_(processor.Uart()) {}
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Creates the pty; returns the system's reason on failure, empty on success.
    std::string Open();
    const std::string& DevicePath() const { return devicePath_; }

    // Makes `folder`/COMn a link to the pty; an alias already there is refused (see PortAlias).
    std::string CreateAlias(const std::string& folder, int comNumber);
    // Removes the alias if it is still our link to this pty; returns a warning, empty if none.
    std::string RemoveAlias();

    // From now on SIGTERM, SIGINT and SIGHUP only ask Run to end; returns the system's reason
    // on failure, empty on success.
    std::string WatchStopSignals();
    // Serves the line until one of those signals comes. Returns 0, or 1 on a failure.
    int Run();

  private:
    void TakeInput();
    void SendDue(Clock::Duration now);
    void HangUp(Clock::Duration now);
    void NoteProcessor(Clock::Duration now);
    void WatchCloses(Clock::Duration now);
    void ReleaseAbandonedPort(Clock::Duration now);
    EndSettings EditorEnd() const;  // as the editor last set its side of the pty

    Processor& processor_;
    Clock& clock_;
    Trace& trace_;
    Transmitter& transmitter_;  // the processor's own
    int stopSignals_ = -1;      // a signalfd of the signals that end Run
    int master_ = -1;
    int deviceHold_ = -1;  // our own open of the device side, so the master never sees a hang-up
    int closeWatch_ = -1;  // inotify on the device side: a client closed it
    std::optional<Clock::Duration> exclusiveCheck_;  // when to look for an abandoned flag
    int exclusiveChecksLeft_ = 0;
    std::string devicePath_;
    PortAlias alias_;
    Clock::Duration lastWrite_{0};
};

}  // namespace tessera::sim
