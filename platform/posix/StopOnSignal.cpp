#include "platform/StopOnSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace tessera {
namespace {

// A closed terminal or ssh session (SIGHUP) strands the processor as surely as Ctrl-C does.
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// What the handler touches: set before it can run.
std::atomic<StopToken*> gStop{nullptr};
volatile std::sig_atomic_t gSignal = 0;
std::array<struct sigaction, kStopSignals.size()> gPrevious{};
std::array<bool, kStopSignals.size()> gInstalled{};
std::array<int, 2> gWake = {-1, -1};

static_assert(std::atomic<StopToken*>::is_always_lock_free, "a signal handler reads it");

// Async-signal-safe: an atomic store, signal and write only.
extern "C" void AskToStop(int signal) {
    const int savedErrno = errno;
    if (gSignal == 0) {
        gSignal = signal;
    }
    if (StopToken* stop = gStop.load()) {
        stop->Request();
    }
    // The first signal disarms them all: the next one takes its default course.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (gInstalled[i]) {
            ::signal(kStopSignals[i], SIG_DFL);
        }
    }
    if (gWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(gWake[1], &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

StopOnSignal::StopOnSignal(StopToken& stop) {
    gSignal = 0;
    if (::pipe2(gWake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        gWake = {-1, -1};
    }
    gStop.store(&stop);
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        gInstalled[i] = false;
        // An ignored signal (a background job of a script) stays ignored.
        if (::sigaction(kStopSignals[i], nullptr, &gPrevious[i]) != 0 ||
            gPrevious[i].sa_handler == SIG_IGN) {
            continue;
        }
        gInstalled[i] = true;
        if (::sigaction(kStopSignals[i], &action, nullptr) != 0) {
            gInstalled[i] = false;
        }
    }
}

StopOnSignal::~StopOnSignal() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (gInstalled[i]) {
            ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
            gInstalled[i] = false;
        }
    }
    gStop.store(nullptr);
    for (int& fd : gWake) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

int StopOnSignal::Signal() const {
    return gSignal;
}

int StopOnSignal::WakeDescriptor() const {
    return gWake[0];
}

void EndBySignal(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // a signal whose default is not to end the program
}

}  // namespace tessera
