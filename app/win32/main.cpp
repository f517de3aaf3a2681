// tessera.exe: the editor window for Corvane video processor configurations, on Windows.

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/SerialPortLine.h"
#include "app/logic/StartArguments.h"
#include "app/win32/Dialogs.h"
#include "app/win32/EditorWindowDialog.h"
#include "platform/windows/WinText.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The wide arguments (the runtime's split of the command line), as UTF-8: any file name,
    // whatever the system's code page.
    std::vector<std::string> arguments;
    for (int i = 0; i < __argc; ++i) {
        arguments.push_back(tessera::Narrow(__wargv[i]));
    }
    // --help, --version and a wrong command line: there is no console, so a message box says it.
    const tessera::StartArguments start = tessera::ParseStartArguments(arguments);
    if (start.exitCode) {
        const bool failed = *start.exitCode != 0;
        tessera::win32::ShowMessageBox(
            nullptr, failed ? start.error : start.output,
            failed ? tessera::MessageIcon::Stop : tessera::MessageIcon::None);
        return *start.exitCode;
    }
    const std::optional<std::string> startFile = start.file;
    tessera::win32::EditorWindowDialog window(tessera::SerialPortLines());
    window.Run(startFile);
    return 0;
}
