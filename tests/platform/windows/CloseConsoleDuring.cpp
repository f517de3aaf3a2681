// close-console-during: runs a program with its stderr passed through, and once it has written a
// given line, delivers a console event to it the way Windows does (a thread of the system's
// console control routine, started in that process), then waits for it to end.
// Usage: close-console-during EVENT LINE DELAY-MS PROGRAM [ARGUMENTS...]; EVENT is close, logoff
// or shutdown. Exit status: the program's, or 70 when the event could not be delivered.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kNotDelivered = 70;

DWORD EventNamed(const char* name) {
    if (std::strcmp(name, "logoff") == 0) {
        return CTRL_LOGOFF_EVENT;
    }
    if (std::strcmp(name, "shutdown") == 0) {
        return CTRL_SHUTDOWN_EVENT;
    }
    return CTRL_CLOSE_EVENT;
}

// The command line Windows programs parse back into `argv` (no argument here holds a quote).
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        line += (i == 0 ? "\"" : " \"") + std::string(argv[i]) + "\"";
    }
    return line;
}

// The console control routine is at the same address in every process of the system.
bool Deliver(HANDLE process, DWORD event) {
    HMODULE kernel = ::GetModuleHandleA("kernelbase.dll");
    FARPROC routine = kernel != nullptr ? ::GetProcAddress(kernel, "CtrlRoutine") : nullptr;
    if (routine == nullptr) {
        kernel = ::GetModuleHandleA("kernel32.dll");
        routine = kernel != nullptr ? ::GetProcAddress(kernel, "CtrlRoutine") : nullptr;
    }
    if (routine == nullptr) {
        std::fprintf(stderr, "close-console-during: no CtrlRoutine in this system\n");
        return false;
    }
    HANDLE thread = ::CreateRemoteThread(
        process, nullptr, 0,
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(routine)),
        reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
    if (thread == nullptr) {
        std::fprintf(stderr, "close-console-during: CreateRemoteThread failed (%lu)\n",
                     ::GetLastError());
        return false;
    }
    ::WaitForSingleObject(thread, INFINITE);
    DWORD answered = 0;
    ::GetExitCodeThread(thread, &answered);
    ::CloseHandle(thread);
    std::fprintf(stderr, "close-console-during: event delivered, handler answered %lu\n", answered);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: close-console-during EVENT LINE DELAY-MS PROGRAM [ARGUMENTS...]\n",
                   stderr);
        return 2;
    }
    const DWORD event = EventNamed(argv[1]);
    const std::string awaited = argv[2];
    const DWORD delay = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        return kNotDelivered;
    }
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = writeEnd;
    std::string line = CommandLine(argc - 4, argv + 4);
    PROCESS_INFORMATION child{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                          &child)) {
        std::fprintf(stderr, "close-console-during: cannot start %s\n", argv[4]);
        return kNotDelivered;
    }
    ::CloseHandle(writeEnd);

    bool delivered = false;
    std::string said;
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::fwrite(buffer, 1, got, stderr);
        std::fflush(stderr);
        said.append(buffer, got);
        if (!delivered && said.find(awaited) != std::string::npos) {
            ::Sleep(delay);
            if (!Deliver(child.hProcess, event)) {
                ::TerminateProcess(child.hProcess, kNotDelivered);
                return kNotDelivered;
            }
            delivered = true;
        }
    }
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    return delivered ? static_cast<int>(code) : kNotDelivered;
}
