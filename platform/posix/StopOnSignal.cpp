#include "platform/StopOnSignal.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace tessera {
namespace {

constexpr std::array<int, 2> kStopSignals = {SIGINT, SIGTERM};

std::atomic<StopToken*> gStop{nullptr};

extern "C" void AskToStop(int /*signal*/) {
    if (StopToken* stop = gStop.load()) {
        stop->Request();
    }
    // The first signal of either kind disarms both: the next one takes its default course.
    for (const int other : kStopSignals) {
        ::signal(other, SIG_DFL);
    }
}

}  // namespace

StopOnSignal::StopOnSignal(StopToken& stop) {
    gStop.store(&stop);
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : kStopSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

StopOnSignal::~StopOnSignal() {
    for (const int signal : kStopSignals) {
        ::signal(signal, SIG_DFL);
    }
    gStop.store(nullptr);
}

}  // namespace tessera
