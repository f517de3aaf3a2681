#pragma once
// The console event handler that StopOnSignal installs, visible so a test can deliver the events
// that a test harness cannot raise (close, logoff, shutdown).

#include <windows.h>

namespace tessera {

// How long a close, logoff or shutdown event waits for the transaction to end the link: Windows
// ends the process about five seconds after such an event whatever the handler does.
inline constexpr DWORD kCloseEventWaitMs = 4000;

BOOL WINAPI AnswerConsoleEvent(DWORD event);

}  // namespace tessera
