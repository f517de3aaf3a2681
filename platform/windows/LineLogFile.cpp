/*
 * Keeps a log file for appending text: Open replaces any earlier file, refuses anything but a
 * regular file and empties it, and Append writes all of a text. After the first failed write,
 * Append writes nothing more and the reason stays in writeError_ until the next Open.
 */
#include "platform/LineLogFile.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/windows/FileKind.h"
#include "platform/windows/WinText.h"

namespace tessera {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

LineLogFile::~LineLogFile() {
    Close();
}

void LineLogFile::Close() {
    if (handle_ != kClosed) {
        ::CloseHandle(AsHandle(handle_));
        handle_ = kClosed;
    }
}

std::string LineLogFile::Open(const std::string& path) {
    Close();
    writeError_.clear();
    // Opened without truncating, so a device or pipe is judged before anything is written.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opening a folder fails with a system error; its attributes tell that case apart so it is
    // reported as a folder.
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::strerror(EISDIR);  // as the other systems say it
        }
        return SystemReason(error);
    }
    if (std::string refusal = NotARegularFile(file); !refusal.empty()) {
        ::CloseHandle(file);
        return refusal;
    }
    // At offset zero this empties an existing file, and only after it has proved to be a regular
    // file.
    if (::SetEndOfFile(file) == 0) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        return SystemReason(error);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

void LineLogFile::Append(std::string_view text) {
    if (handle_ == kClosed || !writeError_.empty()) {
        return;
    }
    while (!text.empty()) {
        DWORD written = 0;
        // Chunks stay within a DWORD count; a write that reports 0 bytes counts as failed, so the
        // loop cannot spin.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1U << 30));
        if (::WriteFile(AsHandle(handle_), text.data(), chunk, &written, nullptr) == 0 ||
            written == 0) {
            writeError_ = SystemReason(::GetLastError());
            return;
        }
        text.remove_prefix(written);
    }
}

}  // namespace tessera
