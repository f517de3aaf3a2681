// Times a program from its start to its window shown, and reads its working set then:
//   window-start EXE TITLE [RUNS]
// Prints the median time in milliseconds and the median working set in KiB.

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: window-start EXE TITLE [RUNS]\n", stderr);
        return 2;
    }
    const int runs = argc > 3 ? std::stoi(argv[3]) : 9;
    std::vector<double> times;
    std::vector<SIZE_T> sets;
    for (int run = 0; run < runs; ++run) {
        std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        const auto start = std::chrono::steady_clock::now();
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &info) == FALSE) {
            std::fputs("cannot start the program\n", stderr);
            return 1;
        }
        Search search{info.dwProcessId, argv[2], nullptr};
        while (search.found == nullptr) {
            ::EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
            if (search.found == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // Once it has painted: the working set of a window that is up and idle.
        ::WaitForInputIdle(info.hProcess, 5000);
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof(memory);
        ::GetProcessMemoryInfo(info.hProcess, &memory, sizeof(memory));
        sets.push_back(memory.WorkingSetSize);
        ::TerminateProcess(info.hProcess, 0);
        ::WaitForSingleObject(info.hProcess, 10000);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
    }
    std::printf("%.1f ms %llu KiB\n", Median(times),
                static_cast<unsigned long long>(Median(sets) / 1024));
    return 0;
}
