/*
 * Runs the connect dialog with a ConnectState that is passed through DialogBoxParamW and kept in
 * the dialog's user data. At WM_INITDIALOG, PutChoice fills the port list and sets the controls
 * from the opening choice. TakeChoice reads them back into the same state on OK only, so Cancel
 * leaves the caller with nothing. Selecting another port rewrites the device text beneath the
 * list.
 */
#include "app/win32/ConnectDialog.h"

#include <string>

#include "app/logic/ControlIds.h"
#include "app/logic/PortDescription.h"
#include "common/Messages.h"
#include "device/PortNames.h"
#include "platform/windows/WinText.h"
#include "resources/ResourceIds.h"

namespace tessera::win32 {
namespace {

// `choice` holds the dialog's opening values and, after OK, what the user chose.
struct ConnectState {
    ConnectChoice choice;
    bool offerBackup = false;
};

// Under the list: which device the selected entry opens, or that there is none. Listed afresh
// each time, so an adapter plugged in while the dialog is open shows up.
void ShowPortDevice(HWND dialog) {
    // CB_GETCURSEL gives the zero-based entry, and entry i is COM i + 1. With no selection it
    // returns CB_ERR (-1), so port 0 is described.
    const auto entry = ::SendDlgItemMessageW(dialog, ctl::kComPortList, CB_GETCURSEL, 0, 0);
    std::string text;
    for (const std::string& line : DescribeComPort(static_cast<int>(entry) + 1, "")) {
        // Lines are joined with line feeds, with none before the first.
        text += (text.empty() ? "" : "\n") + line;
    }
    ::SetDlgItemTextW(dialog, ctl::kPortDevice, Widen(text).c_str());
}

void PutChoice(HWND dialog, const ConnectState& state) {
    const HWND list = ::GetDlgItem(dialog, ctl::kComPortList);
    // Added in order and never sorted, so entry i is COM i + 1.
    for (int number = 1; number <= kListedComPorts; ++number) {
        const std::wstring entry = Widen(msg::kComPortEntryPrefix + std::to_string(number));
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(state.choice.portIndex), 0);
    // An out-of-range baudIndex leaves every speed button unchecked. TakeChoice then reports -1
    // unless the user picks one.
    if (state.choice.baudIndex >= 0 &&
        state.choice.baudIndex < static_cast<int>(ctl::kBaudRadio.size())) {
        ::CheckRadioButton(dialog, ctl::kBaudRadio.front(), ctl::kBaudRadio.back(),
                           ctl::kBaudRadio[static_cast<std::size_t>(state.choice.baudIndex)]);
    }
    ::ShowWindow(::GetDlgItem(dialog, ctl::kBackupCheck), state.offerBackup ? SW_SHOW : SW_HIDE);
    ::CheckDlgButton(dialog, ctl::kBackupCheck, BST_UNCHECKED);
    ShowPortDevice(dialog);
}

void TakeChoice(HWND dialog, ConnectState& state) {
    state.choice.portIndex =
        static_cast<int>(::SendDlgItemMessageW(dialog, ctl::kComPortList, CB_GETCURSEL, 0, 0));
    // Stays -1 when no speed button is checked. CheckRadioButton keeps at most one checked.
    state.choice.baudIndex = -1;
    for (std::size_t i = 0; i < ctl::kBaudRadio.size(); ++i) {
        if (::IsDlgButtonChecked(dialog, ctl::kBaudRadio[i]) == BST_CHECKED) {
            state.choice.baudIndex = static_cast<int>(i);
        }
    }
    // A hidden box can never request a backup, because `offerBackup` is tested first.
    state.choice.backup =
        state.offerBackup && ::IsDlgButtonChecked(dialog, ctl::kBackupCheck) == BST_CHECKED;
}

INT_PTR CALLBACK ConnectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that come before WM_INITDIALOG stores the pointer, which is why the OK
    // branch tests `state`.
    auto* state = reinterpret_cast<ConnectState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            PutChoice(dialog, *reinterpret_cast<ConnectState*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == ctl::kComPortList && HIWORD(wParam) == CBN_SELCHANGE) {
                ShowPortDevice(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK && state != nullptr) {
                TakeChoice(dialog, *state);
                ::EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    // FALSE lets the dialog manager handle every other message.
    return FALSE;
}

}  // namespace

std::optional<ConnectChoice> AskConnectChoice(HWND owner, const ConnectChoice& opening,
                                              bool offerBackup) {
    ConnectState state{opening, offerBackup};
    const INT_PTR result =
        ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CONNECT), owner,
                          ConnectProc, reinterpret_cast<LPARAM>(&state));
    // Any end other than OK, including DialogBoxParamW itself failing, gives nullopt.
    if (result != IDOK) {
        return std::nullopt;
    }
    return state.choice;
}

}  // namespace tessera::win32
