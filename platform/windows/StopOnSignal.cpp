#include <windows.h>

#include <atomic>

#include "platform/StopOnSignal.h"

namespace tessera {
namespace {

std::atomic<StopToken*> gStop{nullptr};
std::atomic<bool> gAsked{false};

// Runs on a thread of its own: the first Ctrl-C or Ctrl-Break asks, the next ends the program.
BOOL WINAPI AskToStop(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    StopToken* stop = gStop.load();
    if (stop == nullptr || gAsked.exchange(true)) {
        return FALSE;  // the default handler ends the process
    }
    stop->Request();
    return TRUE;
}

}  // namespace

StopOnSignal::StopOnSignal(StopToken& stop) {
    gAsked.store(false);
    gStop.store(&stop);
    ::SetConsoleCtrlHandler(AskToStop, TRUE);
}

StopOnSignal::~StopOnSignal() {
    ::SetConsoleCtrlHandler(AskToStop, FALSE);
    gStop.store(nullptr);
}

}  // namespace tessera
