#include "platform/Console.h"

#include <windows.h>

namespace tessera {

// A console that cannot take the controls (older than Windows 10) gets no progress line.
bool StandardErrorIsTerminal() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || error == nullptr || ::GetConsoleMode(error, &mode) == 0) {
        return false;  // a file or a pipe
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tessera
