// The yardstick of tessera.exe's start: template 102 shown by the dialog manager with no logic
// behind it, from the same resources.

#include <windows.h>

#include "resources/ResourceIds.h"

namespace {

INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_EDITOR_WINDOW), nullptr, BareProc, 0);
    return 0;
}
