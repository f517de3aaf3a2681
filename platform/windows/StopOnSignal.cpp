#include "platform/StopOnSignal.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/windows/ConsoleEvents.h"

namespace tessera {
namespace {

std::atomic<StopToken*> gStop{nullptr};
std::atomic<bool> gAsked{false};
// Set while no transaction runs; a close event's handler waits for it. Made once, never closed,
// so a handler still waking up never holds a stale handle.
HANDLE TransactionOver() {
    static const HANDLE over = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return over;
}

bool EndsTheProcess(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

}  // namespace

// Runs on a thread of its own. Ctrl-C and Ctrl-Break: the first asks, the next ends the program.
// Close, logoff and shutdown end the process when this returns, so it waits for the link to end.
BOOL WINAPI AnswerConsoleEvent(DWORD event) {
    const bool ending = EndsTheProcess(event);
    if (!ending && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    StopToken* stop = gStop.load();
    if (stop == nullptr) {
        return FALSE;  // the default handler ends the process
    }
    if (!ending) {
        if (gAsked.exchange(true)) {
            return FALSE;
        }
        stop->Request();
        return TRUE;
    }
    gAsked.store(true);
    stop->Request();
    if (HANDLE over = TransactionOver()) {
        ::WaitForSingleObject(over, kCloseEventWaitMs);
    }
    return TRUE;
}

StopOnSignal::StopOnSignal(StopToken& stop) {
    gAsked.store(false);
    if (HANDLE over = TransactionOver()) {
        ::ResetEvent(over);
    }
    gStop.store(&stop);
    ::SetConsoleCtrlHandler(AnswerConsoleEvent, TRUE);
}

StopOnSignal::~StopOnSignal() {
    // First let a waiting close event go: it may hold the lock that removing the handler takes.
    if (HANDLE over = TransactionOver()) {
        ::SetEvent(over);
    }
    ::SetConsoleCtrlHandler(AnswerConsoleEvent, FALSE);
    gStop.store(nullptr);
}

int StopOnSignal::Signal() const {
    return 0;
}

int StopOnSignal::WakeDescriptor() const {
    return -1;
}

void EndBySignal(int signal) {
    std::_Exit(128 + signal);
}

}  // namespace tessera
