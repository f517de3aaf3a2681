#include "app/win32/SystemLibraries.h"

namespace tessera::win32 {
namespace {

// The function `name` of the system library `library`, or null; the library stays loaded.
template <typename Function>
Function* Find(const wchar_t* library, const char* name) {
    HMODULE module = ::GetModuleHandleW(library);
    if (module == nullptr) {
        // By name, so the manifest's side-by-side choice (common controls 6) applies.
        module = ::LoadLibraryW(library);
    }
    if (module == nullptr) {
        return nullptr;
    }
    // Through the generic function pointer type, which any function pointer may be cast from.
    return reinterpret_cast<Function*>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace

BOOL OpenFileNameDialog(OPENFILENAMEW* dialog) {
    static auto* const call =
        Find<decltype(::GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    return call == nullptr ? FALSE : call(dialog);
}

BOOL SaveFileNameDialog(OPENFILENAMEW* dialog) {
    static auto* const call =
        Find<decltype(::GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    return call == nullptr ? FALSE : call(dialog);
}

HRESULT TaskDialogBox(const TASKDIALOGCONFIG* config, int* button) {
    static auto* const call =
        Find<decltype(::TaskDialogIndirect)>(L"comctl32.dll", "TaskDialogIndirect");
    return call == nullptr ? E_FAIL : call(config, button, nullptr, nullptr);
}

UINT DroppedFile(HDROP drop, UINT index, wchar_t* path, UINT room) {
    static auto* const call = Find<decltype(::DragQueryFileW)>(L"shell32.dll", "DragQueryFileW");
    return call == nullptr ? 0 : call(drop, index, path, room);
}

void FinishDrop(HDROP drop) {
    static auto* const call = Find<decltype(::DragFinish)>(L"shell32.dll", "DragFinish");
    if (call != nullptr) {
        call(drop);
    }
}

void InitProgressControl() {
    static auto* const call =
        Find<decltype(::InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    if (call != nullptr) {
        call(&controls);
    }
}

}  // namespace tessera::win32
