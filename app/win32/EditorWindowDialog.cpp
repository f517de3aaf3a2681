/*
 * Implements the editor window's view and the transfer front-end on a Win32 modal dialog. Run
 * records the UI thread and enters DialogBoxParamW. Proc stores `this` in the dialog's user data
 * at WM_INITDIALOG and routes every later message to Handle, which passes button clicks,
 * system-menu commands and dropped files to logic_. Worker threads reach the window through
 * RunOnUiThread: it posts kRunCall with a pointer to the call and waits on callServed_ until
 * Handle has run it and set callDone_. A wait-cursor count, used by BeginWaitCursor, EndWaitCursor
 * and WM_SETCURSOR, keeps the hourglass up while any wait is open.
 */
#include "app/win32/EditorWindowDialog.h"

#include <utility>
#include <vector>

#include "app/win32/ConnectDialog.h"
#include "app/win32/Dialogs.h"
#include "app/win32/ProgressDialog.h"
#include "app/win32/SystemLibraries.h"
#include "common/Messages.h"
#include "platform/LineLogFolder.h"
#include "platform/windows/WinText.h"
#include "resources/ResourceIds.h"

namespace tessera::win32 {
namespace {

// Loads the file named at start once the window is up, so any message about it has a window.
constexpr UINT kOpenAtStart = WM_APP + 10;
// A transfer worker's call for the window's thread; lParam points at the std::function.
constexpr UINT kRunCall = WM_APP + 11;

HWND Item(HWND window, int id) {
    return ::GetDlgItem(window, id);
}

}  // namespace

// logic_ gets a pointer to lineLogs_, which is built from settings_. Members are initialized in
// their declaration order, so that order decides that both exist first.
EditorWindowDialog::EditorWindowDialog(TransferLineFactory makeLine)
    : lineLogs_(settings_, LineLogFolder()), logic_(*this, std::move(makeLine), &lineLogs_) {}

EditorWindowDialog::~EditorWindowDialog() {
    // Either icon stays null when ShowWindowIcon has not loaded it, and then nothing is destroyed.
    for (HICON icon : {bigIcon_, smallIcon_}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
}

void EditorWindowDialog::Run(const std::optional<std::string>& startFile) {
    startFile_ = startFile;
    // Recorded before the dialog opens, so RunOnUiThread can tell the UI thread's own calls from a
    // worker's.
    uiThread_ = ::GetCurrentThreadId();
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_EDITOR_WINDOW), nullptr,
                      Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK EditorWindowDialog::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_INITDIALOG carries `this` in lParam. Messages that come before it find null user data and
    // get FALSE.
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        auto* self = reinterpret_cast<EditorWindowDialog*>(lParam);
        self->window_ = dialog;
        self->logic_.OnInitDialog();
        // As DragAcceptFiles does, without loading the shell before a file is dropped.
        ::SetWindowLongPtrW(dialog, GWL_EXSTYLE,
                            ::GetWindowLongPtrW(dialog, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
        // Posted, so the file opens from the message queue only after WM_INITDIALOG has returned.
        if (self->startFile_) {
            ::PostMessageW(dialog, kOpenAtStart, 0, 0);
        }
        // FALSE keeps the dialog manager from moving the focus to its default control.
        return FALSE;  // the logic has set the focus
    }
    auto* self = reinterpret_cast<EditorWindowDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    return self == nullptr ? FALSE : self->Handle(message, wParam, lParam);
}

// A dialog procedure hands its result back through DWLP_MSGRESULT; TRUE says the message was
// handled.
INT_PTR EditorWindowDialog::Answer(LRESULT result) {
    ::SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR EditorWindowDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Buttons, Escape and closing the window; the fields' own notifications are not.
            if (HIWORD(wParam) == BN_CLICKED) {
                logic_.OnCommand(LOWORD(wParam));
            }
            return TRUE;
        case WM_SYSCOMMAND:
            // When the logic does not take the command, FALSE lets the system run it, such as move
            // or close.
            if (logic_.OnSystemCommand(static_cast<unsigned>(wParam))) {
                return Answer(0);
            }
            return FALSE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return Answer(0);
        case kOpenAtStart:
            if (startFile_) {
                // The name is cleared before the file opens, so a second kOpenAtStart finds
                // nothing.
                logic_.OpenAtStart(*std::exchange(startFile_, std::nullopt));
            }
            return TRUE;
        // The pointed-to call lives in the worker, which stays blocked in RunOnUiThread until
        // callDone_ is set. The flag is set under the lock and then notified, so the wait's
        // predicate sees it.
        case kRunCall:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            {
                const std::lock_guard lock(callMutex_);
                callDone_ = true;
            }
            callServed_.notify_one();
            return TRUE;
        case WM_SETCURSOR:
            // While any wait is counted, each WM_SETCURSOR is answered with the hourglass. Without
            // this, the system would put the arrow back as soon as the mouse moved.
            if (waitCursors_ > 0) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
                return Answer(TRUE);
            }
            return FALSE;
        case WM_QUERYDRAGICON:
            // The icon shown while a minimized window is dragged.
            return reinterpret_cast<INT_PTR>(bigIcon_);
        default:
            return FALSE;
    }
}

void EditorWindowDialog::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    // The first call's result is used as the count of dropped files.
    const UINT count = DroppedFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Sized from the length the call reports with no buffer, plus one for the NUL. The resize
        // then cuts to the characters actually copied.
        std::wstring path(DroppedFile(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DroppedFile(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Narrow(path));
    }
    // The drop is released before the logic runs, which may show messages and take a while.
    FinishDrop(drop);
    logic_.OnDropFiles(paths);
}

void EditorWindowDialog::EnableControl(int id, bool enabled) {
    ::EnableWindow(Item(window_, id), enabled ? TRUE : FALSE);
}

void EditorWindowDialog::SetCheck(int id, bool checked) {
    ::CheckDlgButton(window_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool EditorWindowDialog::IsChecked(int id) const {
    return ::IsDlgButtonChecked(window_, id) == BST_CHECKED;
}

void EditorWindowDialog::SetItemText(int id, const std::string& text) {
    ::SetDlgItemTextW(window_, id, Widen(text).c_str());
}

std::string EditorWindowDialog::ItemText(int id) const {
    const HWND item = Item(window_, id);
    // One more than the length, for the NUL that GetWindowTextW writes. The resize keeps only the
    // characters it copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void EditorWindowDialog::LimitText(int id, int characters) {
    ::SendDlgItemMessageW(window_, id, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

// WM_NEXTDLGCTL with TRUE in lParam takes wParam as the control's handle. It moves the focus and
// the default-button state as the dialog manager does.
void EditorWindowDialog::FocusControl(int id) {
    ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(window_, id)), TRUE);
    // Show the focus frame from the start, as the keyboard would.
    ::SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void EditorWindowDialog::SetWindowTitle(const std::string& title) {
    ::SetWindowTextW(window_, Widen(title).c_str());
}

void EditorWindowDialog::InstallAboutEntry(const std::string& menuText) {
    const HMENU menu = ::GetSystemMenu(window_, FALSE);
    // Without a system menu or a text, nothing is added, not even the separator.
    if (menu == nullptr || menuText.empty()) {
        return;
    }
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, ctl::kAboutCommand, Widen(menuText).c_str());
}

void EditorWindowDialog::InstallLineLogEntry(const std::string& menuText, bool checked) {
    const HMENU menu = ::GetSystemMenu(window_, FALSE);
    if (menu == nullptr) {
        return;
    }
    ::AppendMenuW(menu, UINT{MF_STRING} | (checked ? UINT{MF_CHECKED} : UINT{MF_UNCHECKED}),
                  ctl::kKeepLineLogCommand, Widen(menuText).c_str());
}

// Found by command id, so the entry's place in the menu does not matter.
void EditorWindowDialog::CheckLineLogEntry(bool checked) {
    ::CheckMenuItem(::GetSystemMenu(window_, FALSE), ctl::kKeepLineLogCommand,
                    UINT{MF_BYCOMMAND} | (checked ? UINT{MF_CHECKED} : UINT{MF_UNCHECKED}));
}

void EditorWindowDialog::ShowWindowIcon() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Loaded at the system's large and small icon sizes, so neither is scaled from the other. Both
    // are kept for WM_QUERYDRAGICON and for the destructor.
    bigIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_TESSERA), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXICON),
                                               ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    smallIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_TESSERA),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

void EditorWindowDialog::ShowAbout() {
    ShowAboutBox(window_);
}

// Ends the window's own DialogBoxParamW, which lets Run return.
void EditorWindowDialog::EndModalRun() {
    ::EndDialog(window_, IDCANCEL);
}

void EditorWindowDialog::BeginWaitCursor() {
    // Counted, so waits can nest: two Begins and one End still show the hourglass.
    ++waitCursors_;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void EditorWindowDialog::EndWaitCursor() {
    // An End with nothing open leaves the count at 0 and only restores the arrow.
    if (waitCursors_ > 0) {
        --waitCursors_;
    }
    if (waitCursors_ == 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }
}

std::optional<std::string> EditorWindowDialog::AskOpenFileName(const std::string& title,
                                                               const std::string& folder) {
    // An open dialog offers no name.
    return AskConfigurationFileName(window_, false, title, folder, {});
}

std::optional<std::string> EditorWindowDialog::AskSaveFileName(const std::string& title,
                                                               const std::string& folder,
                                                               const std::string& name) {
    return AskConfigurationFileName(window_, true, title, folder, name);
}

SaveChangesAnswer EditorWindowDialog::AskSaveChanges(const std::string& question) {
    return AskSaveChangesBox(window_, question);
}

void EditorWindowDialog::ShowMessage(const std::string& text, MessageIcon icon) {
    ShowMessageBox(window_, text, icon);
}

std::optional<ConnectChoice> EditorWindowDialog::AskConnection(const ConnectChoice& opening,
                                                               bool offerBackup) {
    return AskConnectChoice(window_, opening, offerBackup);
}

void EditorWindowDialog::RunOnUiThread(const std::function<void()>& call) {
    // A call from the UI thread runs at once. Posting it and waiting would hang, because this
    // thread would never get back to the message that runs it.
    if (::GetCurrentThreadId() == uiThread_) {
        call();
        return;
    }
    std::unique_lock lock(callMutex_);
    // Reset under the lock before the post, so a true left from an earlier call cannot end this
    // wait early.
    callDone_ = false;
    ::PostMessageW(window_, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
    // The wait releases the lock, so Handle can take it to set callDone_.
    callServed_.wait(lock, [this] { return callDone_; });
}

std::unique_ptr<ProgressDisplay> EditorWindowDialog::MakeProgressDisplay(const std::string& title,
                                                                         TransferSession& session) {
    // The dialog is owned by the window, and it gets `session` so that its Cancel can reach it.
    return std::make_unique<ProgressDialog>(window_, title, session);
}

}  // namespace tessera::win32
