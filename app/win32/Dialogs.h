#pragma once
// The small modal dialogs of the window: message boxes, the unsaved-changes question, the file
// dialogs and the About box. Texts are UTF-8 here and UTF-16 on screen.

#include <windows.h>

#include <optional>
#include <string>

#include "app/logic/EditorView.h"
#include "common/UserHost.h"

namespace tessera::win32 {

void ShowMessageBox(HWND owner, const std::string& text, MessageIcon icon);
SaveChangesAnswer AskSaveChangesBox(HWND owner, const std::string& question);
// A .cvx file to open (it must exist) or to save (replacing one is asked first), the dialog
// opening in `folder` (empty: the system's choice) and offering `name` (empty: none).
std::optional<std::string> AskConfigurationFileName(HWND owner, bool forSaving,
                                                    const std::string& title,
                                                    const std::string& folder,
                                                    const std::string& name);
void ShowAboutBox(HWND owner);

}  // namespace tessera::win32
