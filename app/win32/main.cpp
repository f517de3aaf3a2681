// tessera.exe: the editor window for Corvane video processor configurations, on Windows.

#include <windows.h>
// windows.h first: commctrl.h needs its types.
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/logic/SerialPortLine.h"
#include "app/win32/Dialogs.h"
#include "app/win32/EditorWindowDialog.h"
#include "common/Messages.h"
#include "platform/Arguments.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    // The wide command line, as UTF-8: any file name, whatever the system's code page.
    const std::vector<std::string> arguments = tessera::ProgramArguments(0, nullptr);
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
