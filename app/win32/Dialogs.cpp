/*
 * Wraps the system's modal dialogs for the window: UTF-8 texts are widened to UTF-16 for each one,
 * and a chosen path is narrowed back. The file dialog uses one buffer both for the offered name
 * and for the path it returns. The save-changes task dialog maps its two custom buttons onto
 * SaveChangesAnswer, with Cancel for any other end or a failure. The file and task dialogs are
 * reached through the SystemLibraries wrappers.
 */
#include "app/win32/Dialogs.h"

#include "app/win32/SystemLibraries.h"

#include <algorithm>
#include <vector>

#include "common/Messages.h"
#include "platform/windows/WinText.h"
#include "resources/ResourceIds.h"

namespace tessera::win32 {
namespace {

// Long paths are welcome (the manifest says so): room for the longest the system allows.
constexpr DWORD kPathRoom = 32768;

// The box ends on OK or Cancel (Escape or the close box) and returns that id. TRUE at
// WM_INITDIALOG lets the system place the focus.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// "Name (*.x)\0*.x\0...\0\0", as the file dialogs take their filters.
std::wstring CvxFilter() {
    // The filter list is the configuration filter's name, NUL, "*.cvx", NUL, the all-files name,
    // NUL, "*", NUL, and then the final NUL.
    std::wstring filter;
    for (const auto& [name, pattern] :
         {std::pair{msg::kConfigurationFilter, L"*.cvx"}, std::pair{msg::kAllFilesFilter, L"*"}}) {
        filter += Widen(name);
        filter.push_back(L'\0');
        filter += pattern;
        filter.push_back(L'\0');
    }
    // The extra NUL ends the list; the embedded NULs stay because they are pushed as characters.
    filter.push_back(L'\0');
    return filter;
}

}  // namespace

void ShowMessageBox(HWND owner, const std::string& text, MessageIcon icon) {
    // Only Stop gets an icon; every other MessageIcon shows none.
    const UINT type = MB_OK | (icon == MessageIcon::Stop ? MB_ICONSTOP : 0U);
    ::MessageBoxW(owner, Widen(text).c_str(), Widen(msg::kAppName).c_str(), type);
}

SaveChangesAnswer AskSaveChangesBox(HWND owner, const std::string& question) {
    const std::wstring caption = Widen(msg::kAppName);
    const std::wstring content = Widen(question);
    const std::wstring save = Widen(msg::kSaveChangesSave);
    const std::wstring discard = Widen(msg::kSaveChangesDiscard);
    // Save is IDYES and Discard IDNO, which the switch below maps back. The wide strings are
    // locals, so they outlive the call.
    const TASKDIALOG_BUTTON buttons[] = {{IDYES, save.c_str()}, {IDNO, discard.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    // TDF_ALLOW_DIALOG_CANCELLATION lets Escape and the close box end the dialog, leaving an id
    // that falls to Cancel.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = IDYES;
    // Starts as IDCANCEL, so any value the dialog leaves unset means Cancel.
    int pressed = IDCANCEL;
    if (FAILED(TaskDialogBox(&config, &pressed))) {
        return SaveChangesAnswer::Cancel;  // nothing is lost when the question cannot be asked
    }
    switch (pressed) {
        case IDYES:
            return SaveChangesAnswer::Save;
        case IDNO:
            return SaveChangesAnswer::Discard;
        default:
            return SaveChangesAnswer::Cancel;
    }
}

std::optional<std::string> AskConfigurationFileName(HWND owner, bool forSaving,
                                                    const std::string& title,
                                                    const std::string& folder,
                                                    const std::string& name) {
    // The buffer is zero-filled, so a copied name ends in a NUL without one being written.
    std::vector<wchar_t> path(kPathRoom, L'\0');
    // The offered name fills the buffer the chosen path comes back in; one too long is not offered.
    if (const std::wstring offered = Widen(name); offered.size() < path.size()) {
        std::copy(offered.begin(), offered.end(), path.begin());
    }
    const std::wstring filter = CvxFilter();
    const std::wstring caption = Widen(title);
    const std::wstring initialFolder = Widen(folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrTitle = caption.c_str();
    // An empty folder passes null, which leaves the start folder to the system.
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    // A name typed without an extension gets ".cvx" added.
    dialog.lpstrDefExt = L"cvx";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                   (forSaving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL chosen = forSaving ? SaveFileNameDialog(&dialog) : OpenFileNameDialog(&dialog);
    // FALSE comes both when the user cancels and when the dialog fails.
    if (chosen == FALSE) {
        return std::nullopt;
    }
    // Read up to the first NUL, which the dialog writes after the path.
    return Narrow(path.data());
}

void ShowAboutBox(HWND owner) {
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc,
                      0);
}

}  // namespace tessera::win32
