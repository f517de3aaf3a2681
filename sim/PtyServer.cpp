#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/PortNames.h"
#include "device/Protocol.h"
#include "platform/posix/LineTermios.h"
#include "platform/posix/PosixTime.h"

namespace tessera::sim {
namespace {

// Bytes due within this much of each other go out in one write, so pacing costs few wake-ups.
constexpr Clock::Duration kSendGranularity = std::chrono::milliseconds{1};
// The pty hands written bytes on to the device side a little later; a hang-up must not overtake
// them, as bytes that reached a real UART stay there after the cable is pulled.
constexpr Clock::Duration kHangUpSettle = std::chrono::milliseconds{20};
// A closing client's lock goes a moment after the close is reported: look a few times.
constexpr Clock::Duration kExclusiveRecheck = std::chrono::milliseconds{20};
constexpr int kExclusiveChecks = 5;

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

PtyServer::~PtyServer() {
    if (stopSignals_ >= 0) {
        ::close(stopSignals_);
    }
    if (closeWatch_ >= 0) {
        ::close(closeWatch_);
    }
    if (deviceHold_ >= 0) {
        ::close(deviceHold_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

std::string PtyServer::WatchStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&set, signal);
    }
    if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0 ||
        (stopSignals_ = ::signalfd(-1, &set, SFD_CLOEXEC)) < 0) {
        return "cannot watch for signals: " + Reason();
    }
    return {};
}

std::string PtyServer::Open() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return "cannot create a pseudo-terminal: " + Reason();
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        return "cannot name the pseudo-terminal: " + Reason();
    }
    devicePath_ = name;
    deviceHold_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (deviceHold_ < 0) {
        return devicePath_ + ": " + Reason();
    }
    // Our hold keeps the pty alive, and with it the exclusive-use flag of a client that died
    // before it could clear it; each close is a moment to look for that.
    closeWatch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closeWatch_ < 0 || ::inotify_add_watch(closeWatch_, devicePath_.c_str(), IN_CLOSE) < 0) {
        return "cannot watch " + devicePath_ + " for its users: " + Reason();
    }
    return {};
}

std::string PtyServer::CreateAlias(const std::string& folder, int comNumber) {
    return alias_.Create(folder, ComPortName(comNumber), devicePath_);
}

std::string PtyServer::RemoveAlias() {
    return alias_.Remove();
}

EndSettings PtyServer::EditorEnd() const {
    LineState state;
    if (master_ < 0 || !ReadLineState(master_, state)) {
        return {0, false};
    }
    return {state.baud, state.raw8N1};
}

void PtyServer::NoteProcessor(Clock::Duration now) {
    for (const std::string& note : processor_.TakeNotes()) {
        trace_.Note(now, note);
    }
}

void PtyServer::WatchCloses(Clock::Duration now) {
    // Closes in a row may arrive as one event: what they say is only "look now".
    alignas(inotify_event) std::array<char, 4096> events{};
    while (::read(closeWatch_, events.data(), events.size()) > 0) {
    }
    exclusiveCheck_ = now;
    exclusiveChecksLeft_ = kExclusiveChecks;
}

void PtyServer::ReleaseAbandonedPort(Clock::Duration now) {
    exclusiveCheck_.reset();
    int exclusive = 0;
    if (::ioctl(deviceHold_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) {
        return;
    }
    // An editor holds this lock as long as it has the port: free, it means nobody has it, and
    // a flag still set would refuse every later user but root until we stop.
    if (::flock(deviceHold_, LOCK_EX | LOCK_NB) == 0) {
        ::ioctl(deviceHold_, TIOCNXCL);
        ::flock(deviceHold_, LOCK_UN);
        trace_.Note(now, "the port's last user left it exclusive: cleared");
        return;
    }
    if (--exclusiveChecksLeft_ > 0) {
        exclusiveCheck_ = now + kExclusiveRecheck;
    }
}

void PtyServer::TakeInput() {
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(master_, buffer.data(), buffer.size());
        if (got <= 0) {
            return;  // EAGAIN: all taken; EIO: no device side open just now
        }
        const Clock::Duration now = clock_.Now();
        const std::span bytes(buffer.data(), static_cast<std::size_t>(got));
        const bool intact = LineMatches(EditorEnd(), {processor_.Baud(), true});
        trace_.Received(now, bytes, !intact);
        for (const std::uint8_t byte : bytes) {
            processor_.Receive(intact ? byte : Garble(byte), now);
            NoteProcessor(now);
        }
    }
}

void PtyServer::SendDue(Clock::Duration now) {
    const std::vector<Transmitter::Byte> due = transmitter_.TakeDue(now + kSendGranularity);
    if (due.empty()) {
        return;
    }
    const EndSettings editor = EditorEnd();
    std::vector<std::uint8_t> bytes;
    bool garbled = false;
    for (const Transmitter::Byte& byte : due) {
        const bool intact = LineMatches({byte.baud, true}, editor);
        garbled = garbled || !intact;
        bytes.push_back(intact ? byte.value : Garble(byte.value));
    }
    const ssize_t wrote = ::write(master_, bytes.data(), bytes.size());
    lastWrite_ = clock_.Now();
    trace_.Sent(now, std::span(bytes.data(), wrote > 0 ? static_cast<std::size_t>(wrote) : 0),
                garbled);
    if (wrote < static_cast<ssize_t>(bytes.size())) {
        trace_.Note(now, "the editor's receive queue is full: bytes lost");
    }
}

void PtyServer::HangUp(Clock::Duration now) {
    trace_.Note(now, "line closed (cable unplugged)");
    // First, so an editor that sees the hang-up finds no port.
    if (const std::string warning = RemoveAlias(); !warning.empty()) {
        trace_.Note(now, warning);
    }
    ::close(deviceHold_);
    ::close(master_);
    ::close(closeWatch_);
    deviceHold_ = -1;
    master_ = -1;
    closeWatch_ = -1;
    exclusiveCheck_.reset();
}

int PtyServer::Run() {
    trace_.Note(clock_.Now(),
                "serving " + devicePath_ + " at " + std::to_string(processor_.Baud()) + " baud");
    for (;;) {
        Clock::Duration now = clock_.Now();
        std::optional<Clock::Duration> wake = transmitter_.NextDue();
        const auto hangUp = transmitter_.HangUpTime();
        const auto hangUpAt = master_ >= 0 && hangUp
                                  ? std::optional(std::max(*hangUp, lastWrite_) + kHangUpSettle)
                                  : std::nullopt;
        for (const auto at : {processor_.NextTimer(), hangUpAt, exclusiveCheck_}) {
            if (at && (!wake || *at < *wake)) {
                wake = at;
            }
        }
        const timespec timeout =
            ToTimespec(wake ? std::max(*wake - now, kSendGranularity) : Clock::Duration::zero());
        // A closed descriptor (-1) is left out by ppoll.
        std::array<pollfd, 3> watched{
            {{stopSignals_, POLLIN, 0}, {master_, POLLIN, 0}, {closeWatch_, POLLIN, 0}}};
        const int ready =
            ::ppoll(watched.data(), watched.size(), wake ? &timeout : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) {
            trace_.Note(clock_.Now(), "poll failed: " + Reason());
            return 1;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            trace_.Note(clock_.Now(), "stopped by a signal");
            return 0;
        }
        if (master_ >= 0 && (watched[1].revents & POLLIN) != 0) {
            TakeInput();
        }
        if (closeWatch_ >= 0 && (watched[2].revents & POLLIN) != 0) {
            WatchCloses(clock_.Now());
        }
        now = clock_.Now();
        if (exclusiveCheck_ && *exclusiveCheck_ <= now) {
            ReleaseAbandonedPort(now);
        }
        processor_.Tick(now);
        NoteProcessor(now);
        if (master_ >= 0) {
            SendDue(now);
            if (hangUpAt && *hangUpAt <= now && transmitter_.Idle()) {
                HangUp(now);
            }
        }
    }
}

}  // namespace tessera::sim
