#pragma once
// The serial line of the system tessera is built for: termios here, the Win32 comm calls on
// Windows.

#ifdef _WIN32
#include "platform/windows/Win32Backend.h"
namespace tessera {
using SystemSerialBackend = Win32Backend;
}
#else
#include "platform/posix/TermiosBackend.h"
namespace tessera {
using SystemSerialBackend = TermiosBackend;
}
#endif
