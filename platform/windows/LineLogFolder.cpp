/*
 * Gives LOCALAPPDATA\tessera\logs; empty when the variable is unset or longer than the buffer
 * holds.
 */
#include "platform/LineLogFolder.h"

#include <windows.h>

#include <string>

#include "platform/windows/WinText.h"

namespace tessera {

std::string LineLogFolder() {
    wchar_t local[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) {
        return {};
    }
    return Narrow(std::wstring(local, n)) + "\\tessera\\logs";
}

}  // namespace tessera
