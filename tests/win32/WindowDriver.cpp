/*
 * Helpers that drive another program's windows from outside. They start and end a process, find
 * top-level dialogs by process and title prefix, read and set control text and check state, press
 * buttons by posting WM_COMMAND, and answer message boxes and file dialogs. Every wait goes
 * through WaitUntil, which polls every 20 ms and throws Failure after 60 seconds. Every read or
 * write goes through SendMessageTimeoutW with a 5 second limit, so a hung target ends a case as a
 * failure rather than hanging the driver. Text travels as UTF-8 strings and becomes UTF-16 only at
 * the Win32 calls.
 */
#include "tests/win32/WindowDriver.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tessera::driver {
namespace {

using namespace std::chrono_literals;
// Only a hung program takes this long: every step takes well under a second.
constexpr auto kPatience = 60s;
// Pause between two polls in WaitUntil.
constexpr auto kPoll = 20ms;
// A message to a hung window must not hang the driver.
constexpr UINT kMessageTimeoutMs = 5000;

// FindDialog's query and answer: the process to search (or kAnyProcess), the title prefix, one
// window to skip, and the first match.
struct Search {
    DWORD process;
    std::wstring title;
    HWND other;
    HWND found;
};

// Skips windows of other processes, the excluded window, hidden ones and any whose class is not
// the dialog class "#32770"; of the rest, the first whose title starts with the prefix stops the
// enumeration.
BOOL CALLBACK MatchDialog(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if ((search.process != kAnyProcess && process != search.process) || window == search.other ||
        !::IsWindowVisible(window) || std::wstring(className) != L"#32770") {
        return TRUE;
    }
    const std::wstring title = Wide(Text(window));
    if (title.rfind(search.title, 0) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

struct EditSearch {
    HWND found;
};

// Takes the first visible Edit control among the dialog's descendants, which AnswerFileDialog
// treats as the name field.
BOOL CALLBACK MatchNameField(HWND window, LPARAM lParam) {
    auto& search = *reinterpret_cast<EditSearch*>(lParam);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (std::wstring(className) == L"Edit" && ::IsWindowVisible(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Asks for the converted length first, then converts into a buffer of exactly that size; empty
// input returns at once, before any conversion call.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
        L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                          static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                    nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                          nullptr, nullptr);
    return utf8;
}

// Checks ready before each pause, so a condition that already holds returns without waiting; after
// 60 seconds it throws Failure naming what.
void WaitUntil(const std::function<bool()>& ready, const std::string& what) {
    const auto limit = std::chrono::steady_clock::now() + kPatience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) {
            throw Failure("gave up waiting for " + what);
        }
        std::this_thread::sleep_for(kPoll);
    }
}

// Keeps the last handle find returned, so the caller gets the very window that ended the wait.
HWND WaitFor(const std::function<HWND()>& find, const std::string& what) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = find()) != nullptr; }, what);
    return found;
}

HWND FindDialog(DWORD process, const std::string& title, HWND other) {
    Search search{process, Wide(title), other, nullptr};
    ::EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Text(HWND window) {
    DWORD_PTR length = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                              &length) == 0) {
        // A window that closed meanwhile has no text; one that is there and silent is hung.
        if (::IsWindow(window) == FALSE) {
            return {};
        }
        throw Failure("a window did not answer WM_GETTEXTLENGTH");
    }
    // Room for the terminating null that WM_GETTEXT writes; the string is then cut to the count
    // copied, so a failed second call leaves it empty.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied);
    text.resize(copied);
    return Utf8(text);
}

std::string ItemText(HWND dialog, int id) {
    const HWND item = ::GetDlgItem(dialog, id);
    if (item == nullptr) {
        throw Failure("no control " + std::to_string(id));
    }
    return Text(item);
}

bool ItemEnabled(HWND dialog, int id) {
    return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

// An unanswered message leaves state at 0, which reads as unchecked.
bool ItemChecked(HWND dialog, int id) {
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG,
                          kMessageTimeoutMs, &state);
    return state == BST_CHECKED;
}

// Posted, not sent: a button that opens a modal dialog would otherwise block the driver until that
// dialog closed, yet the driver is the one that must answer it.
void Press(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void SetItemText(HWND dialog, int id, const std::string& text) {
    const std::wstring wide = Wide(text);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, id), WM_SETTEXT, 0,
                          reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG,
                          kMessageTimeoutMs, &result);
}

void Check(HWND dialog, int id, bool checked) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, id), BM_SETCHECK,
                          checked ? BST_CHECKED : BST_UNCHECKED, 0, SMTO_ABORTIFHUNG,
                          kMessageTimeoutMs, &result);
}

// The box may be found before its text control is filled, so the control with id 0xFFFF is polled
// until its text is not empty; then OK is pressed and that text is returned.
std::string AnswerMessageBox(DWORD process, const std::string& caption) {
    const HWND box = WaitFor([&] { return FindDialog(process, caption); },
                             "a message box titled \"" + caption + "\"");
    std::string text;
    WaitUntil(
        [&] {
            const HWND item = ::GetDlgItem(box, 0xFFFF);
            return item != nullptr && !(text = Text(item)).empty();
        },
        "the message box's text");
    Press(box, IDOK);
    WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); },
              "the message box to close");
    return text;
}

// Returns the name the dialog offered before the path is typed over it; the dialog counts as
// closed once it is destroyed or hidden.
std::string AnswerFileDialog(DWORD process, const std::string& title, const std::string& path) {
    const HWND dialog =
        WaitFor([&] { return FindDialog(process, title); }, "the file dialog \"" + title + "\"");
    HWND field = nullptr;
    WaitUntil(
        [&] {
            EditSearch search{nullptr};
            ::EnumChildWindows(dialog, MatchNameField, reinterpret_cast<LPARAM>(&search));
            return (field = search.found) != nullptr;
        },
        "the file dialog's name field");
    const std::string offered = Text(field);
    const std::wstring wide = Wide(path);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                          SMTO_ABORTIFHUNG, kMessageTimeoutMs, &result);
    Press(dialog, IDOK);
    WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
              "the file dialog to close");
    return offered;
}

Program::Program(const std::string& exe, const std::string& arguments) {
    // The executable path is quoted and the arguments appended as given; CreateProcessW may write
    // into the command line, so it gets a modifiable buffer.
    std::wstring commandLine = L"\"" + Wide(exe) + L"\" " + Wide(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &info_) == FALSE) {
        throw Failure("cannot start " + exe);
    }
}

// A process still running when the case ends is terminated with exit code 99 and waited on for up
// to 10 seconds before its handles are closed.
Program::~Program() {
    if (Running()) {
        ::TerminateProcess(info_.hProcess, 99);
        ::WaitForSingleObject(info_.hProcess, 10000);
    }
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
}

// A zero-timeout wait: WAIT_TIMEOUT means the process has not yet ended.
bool Program::Running() const {
    return ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD Program::WaitForExit() {
    WaitUntil([&] { return !Running(); }, "the program to end");
    DWORD code = 0;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

}  // namespace tessera::driver
