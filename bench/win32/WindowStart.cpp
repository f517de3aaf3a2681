// Times programs from their start to their window shown, and reads their working set then:
//   window-start TITLE RUNS EXE...
// Starts them in turn, RUNS rounds, so a drift of the machine falls on all alike; prints for
// each the median time in milliseconds and the median working set in KiB.

#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Search {
    DWORD process;
    std::wstring title;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    if (process == search.process && ::IsWindowVisible(window) &&
        std::wstring(title).rfind(search.title, 0) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Start {
    double milliseconds;
    SIZE_T workingSet;
};

// One start of `exe` until its window titled `title` is shown; nothing when it cannot start.
bool StartOnce(const std::wstring& exe, const std::wstring& title, Start& start) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const auto begin = std::chrono::steady_clock::now();
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &info) == FALSE) {
        return false;
    }
    Search search{info.dwProcessId, title, nullptr};
    while (search.found == nullptr) {
        ::EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    start.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // Once it has painted: the working set of a window that is up and idle.
    ::WaitForInputIdle(info.hProcess, 5000);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(info.hProcess, &memory, sizeof(memory));
    start.workingSet = memory.WorkingSetSize;
    ::TerminateProcess(info.hProcess, 0);
    ::WaitForSingleObject(info.hProcess, 10000);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: window-start TITLE RUNS EXE...\n", stderr);
        return 2;
    }
    const std::wstring title = argv[1];
    const int runs = std::stoi(argv[2]);
    const int programs = argc - 3;
    std::vector<std::vector<double>> times(static_cast<std::size_t>(programs));
    std::vector<std::vector<SIZE_T>> sets(static_cast<std::size_t>(programs));
    for (int run = 0; run < runs; ++run) {
        for (int p = 0; p < programs; ++p) {
            Start start{};
            if (!StartOnce(argv[3 + p], title, start)) {
                std::fputs("cannot start a program\n", stderr);
                return 1;
            }
            times[static_cast<std::size_t>(p)].push_back(start.milliseconds);
            sets[static_cast<std::size_t>(p)].push_back(start.workingSet);
        }
    }
    for (std::size_t p = 0; p < times.size(); ++p) {
        std::printf("%.1f ms %llu KiB\n", Median(times[p]),
                    static_cast<unsigned long long>(Median(sets[p]) / 1024));
    }
    return 0;
}
