// tessera.exe: the editor window for Corvane video processor configurations, on Windows.

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/SerialPortLine.h"
#include "app/win32/Dialogs.h"
#include "app/win32/EditorWindowDialog.h"
#include "common/Messages.h"
#include "platform/windows/WinText.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The wide arguments (the runtime's split of the command line), as UTF-8: any file name,
    // whatever the system's code page.
    std::vector<std::string> arguments;
    for (int i = 0; i < __argc; ++i) {
        arguments.push_back(tessera::Narrow(__wargv[i]));
    }
    if (arguments.size() > 2) {
        tessera::win32::ShowMessageBox(
            nullptr,
            std::string(tessera::msg::kStartOneFileOnly) + "\n" + tessera::msg::kStartUsage,
            tessera::MessageIcon::Stop);
        return 2;
    }
    std::optional<std::string> startFile;
    if (arguments.size() == 2) {
        startFile = arguments[1];
    }
    tessera::win32::EditorWindowDialog window(tessera::SerialPortLines());
    window.Run(startFile);
    return 0;
}
