#include "app/win32/ProgressDialog.h"

#include <algorithm>
#include <string>

#include "app/logic/ControlIds.h"
#include "app/win32/SystemLibraries.h"
#include "common/Messages.h"
#include "platform/windows/WinText.h"
#include "resources/ResourceIds.h"

namespace tessera::win32 {
namespace {

// The blocks under the bar, as this display words them.
std::string BlocksText(int done, int total) {
    return std::to_string(done) + " of " + std::to_string(total) + " blocks";
}

// Message boxes of this thread still open when the session ends: nobody is there to answer them,
// so each is told OK. Counts them.
struct OpenBoxes {
    HWND keep[2];
    int count;
};

BOOL CALLBACK DismissBox(HWND window, LPARAM lParam) {
    auto& boxes = *reinterpret_cast<OpenBoxes*>(lParam);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770" && window != boxes.keep[0] &&
        window != boxes.keep[1] && ::IsWindowVisible(window) != FALSE) {
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        ++boxes.count;
    }
    return TRUE;
}

void SetMarquee(HWND bar, bool on) {
    const LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
    ::SetWindowLongPtrW(bar, GWL_STYLE, on ? style | PBS_MARQUEE : style & ~LONG_PTR{PBS_MARQUEE});
    ::SendMessageW(bar, PBM_SETMARQUEE, on ? TRUE : FALSE, 0);
}

}  // namespace

ProgressDialog::ProgressDialog(HWND owner, const std::string& title, TransferSession& session)
    : owner_(owner), title_(Widen(title)), session_(session) {}

void ProgressDialog::RunModal() {
    InitProgressControl();
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TRANSFER_PROGRESS), owner_,
                      Proc, reinterpret_cast<LPARAM>(this));
    dialog_ = nullptr;
}

void ProgressDialog::Close() {
    closed_ = true;
    if (dialog_ != nullptr) {
        ::EndDialog(dialog_, IDOK);
    }
}

void ProgressDialog::ShowSteps(const std::string& lines) {
    steps_ = Widen(lines);
    DrawSteps();
}

void ProgressDialog::ShowStatus(const std::string& line) {
    status_ = Widen(line);
    DrawStatus();
}

void ProgressDialog::ShowBlocks(int done, int total) {
    blocksDone_ = std::clamp(done, 0, std::max(total, 0));
    blocksTotal_ = std::max(total, 0);
    DrawBlocks();
}

void ProgressDialog::ShowStopping() {
    // Cancel asks once; the transfer ends the link at its next command or block.
    stopping_ = true;
    DrawCancel();
}

void ProgressDialog::DrawSteps() const {
    if (dialog_ != nullptr) {
        ::SetDlgItemTextW(dialog_, ctl::kProgressSteps, steps_.c_str());
    }
}

void ProgressDialog::DrawStatus() const {
    if (dialog_ != nullptr) {
        ::SetDlgItemTextW(dialog_, ctl::kProgressStatus, status_.c_str());
    }
}

void ProgressDialog::DrawBlocks() const {
    if (dialog_ == nullptr) {
        return;
    }
    const HWND bar = ::GetDlgItem(dialog_, ctl::kProgressBlocks);
    const bool busy = blocksTotal_ == 0;  // no count until the first block moves
    SetMarquee(bar, busy);
    if (!busy) {
        ::SendMessageW(bar, PBM_SETRANGE32, 0, blocksTotal_);
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(blocksDone_), 0);
    }
    ::SetDlgItemTextW(dialog_, ctl::kProgressBlocksText,
                      busy ? L"" : Widen(BlocksText(blocksDone_, blocksTotal_)).c_str());
}

void ProgressDialog::DrawCancel() const {
    if (dialog_ != nullptr) {
        ::EnableWindow(::GetDlgItem(dialog_, IDCANCEL), stopping_ ? FALSE : TRUE);
    }
}

INT_PTR CALLBACK ProgressDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<ProgressDialog*>(lParam);
        self->dialog_ = dialog;
        ::SetWindowTextW(dialog, self->title_.c_str());
        ::SetDlgItemTextW(dialog, ctl::kProgressKeepConnected,
                          Widen(msg::kProgressKeepConnected).c_str());
        self->DrawSteps();
        self->DrawStatus();
        self->DrawBlocks();
        self->DrawCancel();
        if (self->closed_) {
            ::EndDialog(dialog, IDOK);
        }
        return TRUE;
    }
    auto* self = reinterpret_cast<ProgressDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    return self == nullptr ? FALSE : self->Handle(message, wParam);
}

INT_PTR ProgressDialog::Answer(LRESULT result) {
    ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR ProgressDialog::Handle(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_COMMAND:
            // Cancel, Escape and closing the display: only a stop, never a close.
            if (LOWORD(wParam) == IDCANCEL) {
                session_.Cancel();
            }
            return TRUE;
        case WM_SETCURSOR:
            // Working, yet Cancel can be pressed.
            ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
            return Answer(TRUE);
        case WM_QUERYENDSESSION:
            // The session may end, once the link has: X goes out before the program does. A box
            // the transaction waits on closes as soon as this returns.
            session_.StopFromOutside();
            DismissBoxes();
            return Answer(TRUE);
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                session_.StopFromOutside();
                // A box still open lies below on this thread's stack: its modal loop, and with it
                // the transaction, goes on only once this returns, so waiting here would hang.
                if (DismissBoxes() == 0) {
                    ServeUntilClosed();
                }
            }
            return Answer(0);
        default:
            return FALSE;
    }
}

int ProgressDialog::DismissBoxes() const {
    OpenBoxes boxes{{dialog_, owner_}, 0};
    ::EnumThreadWindows(::GetCurrentThreadId(), DismissBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes.count;
}

void ProgressDialog::ServeUntilClosed() {
    MSG message;
    while (!closed_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace tessera::win32
