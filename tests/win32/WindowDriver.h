#pragma once
// Works a program's windows from outside by window messages only, as an assistive tool would:
// finds windows by title, presses controls by id, reads texts, answers dialogs. Every wait polls
// for what it needs, up to a limit that only a hung program reaches.

#include <windows.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessera::driver {

// A step that did not come to pass; the case fails with its text.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// Waits until `ready` holds; throws with `what` when it never does.
void WaitUntil(const std::function<bool()>& ready, const std::string& what);
// The same for something to find.
HWND WaitFor(const std::function<HWND()>& find, const std::string& what);

// A visible top-level window of `process` (or of any process, for kAnyProcess) of the dialog
// class whose title starts with `title`.
inline constexpr DWORD kAnyProcess = 0;
HWND FindDialog(DWORD process, const std::string& title, HWND other = nullptr);

std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);
bool ItemChecked(HWND dialog, int id);

// A click as the user makes it, posted: a modal dialog it opens does not hold the driver.
void Press(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& text);
void Check(HWND dialog, int id, bool checked);

// The program's message box with `caption`: its text (the static 0xFFFF), after which it is
// dismissed with OK.
std::string AnswerMessageBox(DWORD process, const std::string& caption);
// The file dialog titled `title`: types `path` into its name field and presses OK. Returns the
// name the field offered before.
std::string AnswerFileDialog(DWORD process, const std::string& title, const std::string& path);

// A program started with `arguments` (already quoted as its command line wants them).
class Program {
  public:
    Program(const std::string& exe, const std::string& arguments);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    DWORD Id() const { return info_.dwProcessId; }
    bool Running() const;
    // Its exit code once it has ended; throws if it does not.
    DWORD WaitForExit();

  private:
    PROCESS_INFORMATION info_{};
};

}  // namespace tessera::driver
