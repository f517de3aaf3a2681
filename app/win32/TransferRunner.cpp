#include "app/win32/TransferRunner.h"

#include <commctrl.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/logic/ControlIds.h"
#include "app/logic/TransferSteps.h"
#include "app/win32/Dialogs.h"
#include "common/Messages.h"
#include "platform/windows/WinText.h"
#include "resources/ResourceIds.h"

namespace tessera::win32 {
namespace {

// A call of the worker for the window's thread; lParam points at the std::function to run.
constexpr UINT kRunCall = WM_APP + 1;
// The worker has returned.
constexpr UINT kWorkerEnded = WM_APP + 2;

// "%v of %m blocks" with the numbers in place.
std::string BlocksText(int done, int total) {
    std::string text = msg::kProgressBlocksFormat;
    for (const auto& [mark, value] : {std::pair{"%v", done}, std::pair{"%m", total}}) {
        if (const auto at = text.find(mark); at != std::string::npos) {
            text.replace(at, 2, std::to_string(value));
        }
    }
    return text;
}

// One line, as the status line shows it: some status texts end with a line feed of their own.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

class Session;

// The host the worker sees: each call runs on the window's thread while the worker waits.
class UiThreadHost final : public UserHost {
  public:
    explicit UiThreadHost(Session& session) : session_(session) {}
    void SetStatus(const std::string& text) override;
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    void ShowStep(TransferStep step) override;
    void ShowProgress(int done, int total) override;

  private:
    Session& session_;
};

class Session {
  public:
    Session(UserHost& window, const std::string& title, StopToken& stop,
            const std::function<TransactionResult(UserHost&)>& transaction)
        : window_(window), title_(Widen(title)), stop_(stop), transaction_(transaction) {}

    // Runs `call` on the window's thread and returns when it has run.
    void OnUiThread(const std::function<void()>& call) {
        if (std::this_thread::get_id() == uiThread_) {
            call();
            return;
        }
        std::unique_lock lock(mutex_);
        done_ = false;
        ::PostMessageW(dialog_, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
        served_.wait(lock, [this] { return done_; });
    }

    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            reinterpret_cast<Session*>(lParam)->Start(dialog);
            return TRUE;
        }
        auto* session = reinterpret_cast<Session*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        return session == nullptr ? FALSE : session->Handle(message, wParam, lParam);
    }

    TransactionResult Run(HWND owner) {
        uiThread_ = std::this_thread::get_id();
        ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TRANSFER_PROGRESS),
                          owner, Proc, reinterpret_cast<LPARAM>(this));
        if (worker_.joinable()) {
            worker_.join();
        }
        if (escaped_) {
            ShowMessageBox(owner, msg::kInternalError, MessageIcon::Stop);
            return TransactionResult::Failed;
        }
        return result_;
    }

    void SetStatus(const std::string& text) {
        window_.SetStatus(text);
        ::SetDlgItemTextW(dialog_, ctl::kProgressStatus, Widen(OneLine(text)).c_str());
    }
    void ShowMessage(const std::string& text, MessageIcon icon) {
        // The session is ending: the link ends, and nobody is left to answer a box.
        if (!endingSession_) {
            ShowMessageBox(dialog_, text, icon);
        }
    }
    void ShowStep(TransferStep step) {
        ::SetDlgItemTextW(dialog_, ctl::kProgressSteps, Widen(TransferStepsText(step)).c_str());
    }
    void ShowBlocks(int done, int total) {
        if (total <= 0) {
            return;
        }
        const HWND bar = ::GetDlgItem(dialog_, ctl::kProgressBlocks);
        ::SetWindowLongPtrW(bar, GWL_STYLE, ::GetWindowLongPtrW(bar, GWL_STYLE) & ~PBS_MARQUEE);
        ::SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
        ::SendMessageW(bar, PBM_SETRANGE32, 0, total);
        ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(done, 0, total)), 0);
        ::SetDlgItemTextW(dialog_, ctl::kProgressBlocksText,
                          Widen(BlocksText(std::clamp(done, 0, total), total)).c_str());
    }

  private:
    void Start(HWND dialog) {
        dialog_ = dialog;
        ::SetWindowTextW(dialog, title_.c_str());
        ShowStep(TransferStep::Connecting);
        ::SetDlgItemTextW(dialog, ctl::kProgressKeepConnected,
                          Widen(msg::kProgressKeepConnected).c_str());
        // Busy until the first block moves.
        const HWND bar = ::GetDlgItem(dialog, ctl::kProgressBlocks);
        ::SetWindowLongPtrW(bar, GWL_STYLE, ::GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
        ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
        worker_ = std::thread([this] {
            UiThreadHost host(*this);
            try {
                result_ = transaction_(host);
            } catch (...) {
                escaped_ = true;  // reported once the display has closed, on the window's thread
            }
            ::PostMessageW(dialog_, kWorkerEnded, 0, 0);
        });
    }

    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case kRunCall:
                Serve(lParam);
                return TRUE;
            case kWorkerEnded:
                finished_ = true;
                ::EndDialog(dialog_, IDOK);
                return TRUE;
            case WM_COMMAND:
                // Cancel (and Escape) asks the transfer to stop at its next command or block.
                if (LOWORD(wParam) == IDCANCEL && !finished_) {
                    stop_.Request();
                    ::EnableWindow(::GetDlgItem(dialog_, IDCANCEL), FALSE);
                }
                return TRUE;
            case WM_SETCURSOR:
                // Working, yet Cancel can be pressed.
                ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
                ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, TRUE);
                return TRUE;
            case WM_QUERYENDSESSION:
                // The session may end, once the link has: X goes out before the program does.
                stop_.Request();
                ::SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, TRUE);
                return TRUE;
            case WM_ENDSESSION:
                if (wParam != FALSE) {
                    endingSession_ = true;
                    stop_.Request();
                    ServeUntilWorkerEnds();
                }
                return TRUE;
            default:
                return FALSE;
        }
    }

    void Serve(LPARAM lParam) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        served_.notify_one();
    }

    // The system ends the process once WM_ENDSESSION returns: the worker's calls are served here
    // until it has ended the link.
    void ServeUntilWorkerEnds() {
        while (!finished_) {
            MSG message;
            if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
                break;
            }
            if (message.hwnd == dialog_ && message.message == kRunCall) {
                Serve(message.lParam);
            } else if (message.hwnd == dialog_ && message.message == kWorkerEnded) {
                finished_ = true;
            } else {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        if (worker_.joinable()) {
            worker_.join();
        }
        ::EndDialog(dialog_, IDOK);
    }

    UserHost& window_;
    std::wstring title_;
    StopToken& stop_;
    const std::function<TransactionResult(UserHost&)>& transaction_;
    std::thread::id uiThread_;
    HWND dialog_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable served_;
    bool done_ = false;
    bool finished_ = false;
    bool endingSession_ = false;
    bool escaped_ = false;
    TransactionResult result_ = TransactionResult::Failed;
};

void UiThreadHost::SetStatus(const std::string& text) {
    session_.OnUiThread([&] { session_.SetStatus(text); });
}
void UiThreadHost::ShowMessage(const std::string& text, MessageIcon icon) {
    session_.OnUiThread([&] { session_.ShowMessage(text, icon); });
}
void UiThreadHost::ShowStep(TransferStep step) {
    session_.OnUiThread([&] { session_.ShowStep(step); });
}
void UiThreadHost::ShowProgress(int done, int total) {
    session_.OnUiThread([&] { session_.ShowBlocks(done, total); });
}

}  // namespace

TransactionResult RunTransactionOnWorker(
    HWND owner, UserHost& windowHost, const std::string& title, StopToken& stop,
    const std::function<TransactionResult(UserHost&)>& transaction) {
    Session session(windowHost, title, stop, transaction);
    return session.Run(owner);
}

}  // namespace tessera::win32
