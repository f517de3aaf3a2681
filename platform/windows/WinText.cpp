/*
 * Converts text between UTF-8 and UTF-16 with the Win32 code-page calls, and turns a GetLastError
 * code into the system's message text.
 */
#include "platform/windows/WinText.h"

#include <windows.h>

namespace tessera {

std::wstring Widen(const std::string& utf8) {
    // Empty input returns at once, since a zero length would make the sizing call report failure.
    if (utf8.empty()) {
        return {};
    }
    // The first call has no buffer and only measures; the second fills a string of exactly that
    // many units.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          length, nullptr, nullptr);
    return utf8;
}

std::string SystemReason(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Without a system text the number is used instead: 1234 gives "system error 1234".
    if (length == 0 || text == nullptr) {
        return "system error " + std::to_string(error);
    }
    std::wstring reason(text, length);
    ::LocalFree(text);
    // Strips the trailing line break and full stop, so a message ending in ".\r\n" fits inside a
    // longer sentence.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    return Narrow(reason);
}

}  // namespace tessera
