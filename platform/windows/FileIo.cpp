/*
 * Reads and saves files on Windows. A save resolves the path through its links to the file it
 * replaces, writes a temporary file in that file's folder, flushes it and renames it over the
 * target, so the old file changes only at the rename. ResolveTarget gives a Target (final name,
 * folder, whether a file exists, or a refusal), NewFile owns the temporary and deletes it unless
 * it was put in place, and Refused turns any failure into a FileWrite. CheckSaveTarget runs the
 * same checks and makes and removes a temporary without writing.
 */
#include "platform/FileIo.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "platform/windows/FileKind.h"
#include "platform/windows/WinText.h"

namespace tessera {
namespace {

// Owns a handle from CreateFileW and closes it once; INVALID_HANDLE_VALUE, which CreateFileW
// returns on failure, marks it empty, not null.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (valid()) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

  private:
    HANDLE handle_;
};

// A path as the user wrote it: without the long-path prefix that final paths carry.
std::string Shown(const std::wstring& path) {
    // "\\?\C:\data\a.cfg" shows as "C:\data\a.cfg"; a "\\?\UNC\" path is left whole, since
    // dropping four characters would leave "UNC\..." instead of a share name.
    const std::wstring prefix = L"\\\\?\\";
    if (path.rfind(prefix, 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0) {
        return Narrow(path.substr(prefix.size()));
    }
    return Narrow(path);
}

// The folder holding `path`, in a form that still names it: "C:\a\b.cfg" gives "C:\a", "C:\b.cfg"
// gives "C:\" (the root keeps its slash, since "C:" alone means the drive's current folder),
// "\b.cfg" gives "\", "C:b.cfg" gives "C:." and "b.cfg" gives ".".
std::wstring FolderOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos) {
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) + L"." : L".";
    }
    return slash == 0 || (slash == 2 && path[1] == L':') ? path.substr(0, slash + 1)
                                                         : path.substr(0, slash);
}

// The last name in the path; ':' also separates, so "C:b.cfg" gives "b.cfg".
std::wstring BaseOf(const std::wstring& path) {
    const auto slash = path.find_last_of(L"/\\:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Opens an existing name for reading its kind and contents; folders too, so they can be told.
HANDLE OpenExisting(const std::wstring& path, DWORD access) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder; sharing every mode lets a file
    // open elsewhere still be opened.
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// error is empty when a save may go ahead; exists tells whether an old file is there for a refusal
// to leave in place.
struct Target {
    std::string error;
    std::wstring path;    // after links: the name the new file takes
    std::wstring folder;  // where the new file is made
    bool exists = false;
};

// A path the system writes into a buffer of the size it is given, grown until the path fits;
// `fallback` when the call fails.
std::wstring GrownPath(const std::function<DWORD(wchar_t*, DWORD)>& fill,
                       const std::wstring& fallback) {
    // The calls used here return the length without the null when the path fits, or the size
    // needed with the null when it does not: a 300-character path first returns 301, the buffer
    // grows to 302, and the second call returns 300, which fits. Zero means failure.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return fallback;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);
    }
}

// The name of the open file after its links are followed, normalized, in the long-path form that
// Shown strips for messages.
std::wstring FinalPath(HANDLE handle, const std::wstring& fallback) {
    return GrownPath(
        [handle](wchar_t* buffer, DWORD size) {
            return ::GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED);
        },
        fallback);
}

// Why nothing can be made in `folder`: a missing folder gets its own message; otherwise the
// folder's lookup error, or ERROR_DIRECTORY when the name is a file, replaces `error`, and when
// the folder looks fine the caller's `error` is the reason.
std::string FolderRefusal(const std::wstring& folder, DWORD error) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD missing = ::GetLastError();
        if (missing == ERROR_FILE_NOT_FOUND || missing == ERROR_PATH_NOT_FOUND) {
            return FillMessage(msg::kFolderMissingFormat, Shown(folder));
        }
        error = missing;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = ERROR_DIRECTORY;
    }
    return FillMessage(msg::kFolderRefusesFormat, Shown(folder)) + ": " + SystemReason(error);
}

// Follows the path's links to the file a save replaces, and refuses what it must not touch.
Target ResolveTarget(const std::string& utf8Path) {
    Target target;
    const std::wstring path = Widen(utf8Path);
    // Access 0 opens only to learn the kind and final name, so a file that cannot be read is still
    // resolved.
    Handle existing(OpenExisting(path, 0));
    if (!existing.valid()) {
        const DWORD error = ::GetLastError();
        target.path = path;
        target.folder = FolderOf(path);
        // Only "not found" means a new file may be made; a missing folder on the way is explained
        // by FolderRefusal, anything else by the system's reason.
        if (error != ERROR_FILE_NOT_FOUND) {
            target.error = error == ERROR_PATH_NOT_FOUND ? FolderRefusal(target.folder, error)
                                                         : SystemReason(error);
            return target;
        }
        // The name is free, but the temporary needs an existing folder to be made in.
        const DWORD folder = ::GetFileAttributesW(target.folder.c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || (folder & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            target.error = FolderRefusal(target.folder, ::GetLastError());
        }
        return target;
    }
    target.exists = true;
    target.error = NotARegularFile(existing.get());
    // Following links means a save replaces the file a link points to, not the link, and the
    // temporary goes into that file's folder.
    target.path = FinalPath(existing.get(), path);
    target.folder = FolderOf(target.path);
    if (target.error.empty() &&
        (::GetFileAttributesW(target.path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0) {
        target.error = SystemReason(ERROR_ACCESS_DENIED);  // a rename would replace it anyway
    }
    return target;
}

// oldFileKept is exactly whether an old file existed, since each refusal comes from a step before
// a successful rename.
FileWrite Refused(const Target& target, std::string error) {
    FileWrite result;
    result.error = std::move(error);
    result.oldFileKept = target.exists;
    return result;
}

// The new file, beside the target; removed unless it was put in place.
class NewFile {
  public:
    // Tries "~<name>.<process id>-<serial>.tmp" in the target's folder, e.g.
    // "C:\data\~a.cfg.4120-0.tmp"; CREATE_NEW fails on an existing name instead of overwriting it,
    // and only that failure moves to the next serial, up to 100 tries. The static atomic serial
    // keeps threads of one process apart, the process id processes.
    explicit NewFile(const Target& target) {
        static std::atomic<unsigned> serial{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = target.folder + L"\\~" + BaseOf(target.path) + L"." +
                    std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(serial++) +
                    L".tmp";
            file_ = ::CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            // made_ stays true after PutInPlace closes the handle, so the destructor still knows
            // this object created the file.
            made_ = Made();
            error_ = made_ ? 0 : ::GetLastError();
            if (error_ != ERROR_FILE_EXISTS) {
                return;
            }
        }
    }
    // Closes first, since a file held open without delete sharing cannot be deleted, then deletes
    // a temporary that was made but never renamed into place.
    ~NewFile() {
        if (Made()) {
            ::CloseHandle(file_);
        }
        if (made_ && !placed_) {
            ::DeleteFileW(name_.c_str());
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool Made() const { return file_ != INVALID_HANDLE_VALUE; }
    DWORD Error() const { return error_; }

    // Writes in chunks of at most 1 GiB, since WriteFile takes a DWORD count, then flushes so the
    // bytes reach the disk before the rename makes them the file; returns 0 or the system error.
    DWORD Write(std::span<const std::uint8_t> bytes) {
        std::size_t written = 0;
        while (written < bytes.size()) {
            DWORD n = 0;
            const auto chunk =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1U << 30));
            if (::WriteFile(file_, bytes.data() + written, chunk, &n, nullptr) == 0) {
                return ::GetLastError();
            }
            written += n;
        }
        return ::FlushFileBuffers(file_) != 0 ? 0 : ::GetLastError();
    }

    // The handle is closed before the move; MOVEFILE_WRITE_THROUGH returns only once the move is
    // on disk, and placed_ keeps the destructor from deleting the file now under the target's
    // name.
    DWORD PutInPlace(const std::wstring& target) {
        ::CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        if (::MoveFileExW(name_.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
            return ::GetLastError();
        }
        placed_ = true;
        return 0;
    }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::wstring name_;
    DWORD error_ = 0;
    bool made_ = false;
    bool placed_ = false;
};

// Lets a test act between the steps of a save; nothing happens without a hook.
void Step(const SaveTestHooks& hooks, SaveStep step) {
    if (hooks.atStep != nullptr) {
        hooks.atStep(step);
    }
}

}  // namespace

// Reads at most `limit` bytes from the start and reports the whole size in fileSize, so a caller
// sees a file was longer: limit 4096 on a 100-byte file gives fileSize 100 and 100 bytes. A read
// error clears the bytes and leaves ok false.
FileRead ReadFilePrefix(const std::string& path, std::size_t limit) {
    FileRead result;
    Handle file(OpenExisting(Widen(path), GENERIC_READ));
    if (!file.valid()) {
        result.error = SystemReason(::GetLastError());
        return result;
    }
    if (std::string refusal = NotARegularFile(file.get()); !refusal.empty()) {
        result.error = std::move(refusal);
        return result;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) == 0) {
        result.error = SystemReason(::GetLastError());
        return result;
    }
    result.fileSize = static_cast<std::uint64_t>(size.QuadPart);
    // Sized to the limit first, then cut to what was read when a zero-byte read marks the end.
    result.bytes.resize(limit);
    std::size_t filled = 0;
    while (filled < limit) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(limit - filled, 1U << 30));
        if (::ReadFile(file.get(), result.bytes.data() + filled, chunk, &n, nullptr) == 0) {
            result.error = SystemReason(::GetLastError());
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    result.bytes.resize(filled);
    result.ok = true;
    return result;
}

// Checks the target, makes the temporary, writes and flushes it, then renames; a failure at any
// step before the rename leaves the old file as it was, and the temporary is deleted when file
// goes out of scope.
FileWrite WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                              const SaveTestHooks& hooks) {
    const Target target = ResolveTarget(path);
    if (!target.error.empty()) {
        return Refused(target, target.error);
    }
    NewFile file(target);
    if (!file.Made()) {
        // A temporary that cannot be made is explained by the folder's state, with the create
        // error as reason when the folder itself looks fine.
        return Refused(target, FolderRefusal(target.folder, file.Error()));
    }
    Step(hooks, SaveStep::TemporaryMade);
    DWORD error = file.Write(bytes);
    if (error == 0) {
        Step(hooks, SaveStep::BytesWritten);
        error = file.PutInPlace(target.path);
    }
    if (error != 0) {
        return Refused(target, SystemReason(error));
    }
    FileWrite result;
    result.ok = true;
    return result;
}

// The save's checks without writing: the probe temporary proves the folder takes new files and,
// never placed, is deleted when probe goes out of scope.
FileWrite CheckSaveTarget(const std::string& path) {
    const Target target = ResolveTarget(path);
    if (!target.error.empty()) {
        return Refused(target, target.error);
    }
    const NewFile probe(target);
    if (!probe.Made()) {
        return Refused(target, FolderRefusal(target.folder, probe.Error()));
    }
    FileWrite result;
    result.ok = true;
    return result;
}

// When either name exists, both must open and match in volume serial and file index, so two
// spellings or links of one file match, while an existing name never matches a missing one.
bool SameFile(const std::string& first, const std::string& second) {
    const std::wstring one = Widen(first);
    const std::wstring other = Widen(second);
    Handle oneFile(OpenExisting(one, 0));
    Handle otherFile(OpenExisting(other, 0));
    if (oneFile.valid() || otherFile.valid()) {
        BY_HANDLE_FILE_INFORMATION a{};
        BY_HANDLE_FILE_INFORMATION b{};
        return oneFile.valid() && otherFile.valid() &&
               ::GetFileInformationByHandle(oneFile.get(), &a) != 0 &&
               ::GetFileInformationByHandle(otherFile.get(), &b) != 0 &&
               a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
               a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    }
    // Two names still to be made: the same full path, as the system compares names.
    const auto full = [](const std::wstring& path) {
        return GrownPath(
            [&path](wchar_t* buffer, DWORD size) {
                return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr);
            },
            path);
    };
    const std::wstring a = full(one);
    const std::wstring b = full(other);
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// An empty path is refused before any lookup.
bool FolderExists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace tessera
