#pragma once
// Calls into the system's shell, common dialog and common control libraries, each loaded the
// first time it is needed: the window starts about as fast and small as a bare dialog, and only
// a file dialog, a drop, a question or a transfer pays for them.

#include <windows.h>
// windows.h first: the others need its types.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

namespace tessera::win32 {

// FALSE as for a cancelled dialog when the library cannot be loaded.
BOOL OpenFileNameDialog(OPENFILENAMEW* dialog);
BOOL SaveFileNameDialog(OPENFILENAMEW* dialog);
// E_FAIL when the library cannot be loaded.
HRESULT TaskDialogBox(const TASKDIALOGCONFIG* config, int* button);
// 0 when the library cannot be loaded.
UINT DroppedFile(HDROP drop, UINT index, wchar_t* path, UINT room);
void FinishDrop(HDROP drop);
// Registers the progress bar's class before a progress display is made.
void InitProgressControl();

}  // namespace tessera::win32
