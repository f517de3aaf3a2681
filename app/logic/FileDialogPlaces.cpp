/*
 * Splits UTF-8 paths into file name and folder by scanning for separators, and keeps the file
 * dialogs' starting folder in the settings store. A backslash counts as a separator only where the
 * platform's preferred separator is one. RememberFolderOf stores the folder of an absolute path,
 * writing only on a change. DialogFolder gives the stored folder back only while FolderExists
 * still finds it. SuggestedFileName adds the configuration suffix to a name that has no dot.
 */
#include "app/logic/FileDialogPlaces.h"

#include <filesystem>

#include "platform/FileIo.h"

namespace tessera {
namespace {

constexpr bool kBackslashSeparates = std::filesystem::path::preferred_separator == '\\';
// The set handed to find_last_of: on Windows both '/' and '\\' end a folder.
constexpr const char* kSeparators = kBackslashSeparates ? "/\\" : "/";

bool IsSeparator(char c) {
    return c == '/' || (kBackslashSeparates && c == '\\');
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "/x", and on Windows "C:\x" and "\\server\share\x" too.
bool IsAbsolute(const std::string& path) {
    if (!kBackslashSeparates) {
        return !path.empty() && path[0] == '/';
    }
    // "C:x" has no separator after the colon, so it is relative. Because IsSeparator accepts
    // either character, "//server" counts as absolute as well as "\\\\server".
    return (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) ||
           (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

}  // namespace

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    // For "/a/b.cvx" the last slash is at 2, giving "b.cvx". A path ending in a separator gives
    // "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfFile(const std::string& path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos) {
        return {};
    }
    // A root keeps its separator: "/" and "C:\" name folders, "" and "C:" do not.
    const bool root = slash == 0 || (kBackslashSeparates && slash == 2 && path[1] == ':');
    return path.substr(0, root ? slash + 1 : slash);
}

std::string SuggestedFileName(const std::string& name) {
    // Any dot counts as a suffix, so "my.config" is offered unchanged.
    if (name.empty() || name.find('.') != std::string::npos) {
        return name;
    }
    return name + kConfigurationSuffix;
}

std::string DialogFolder(const SettingsStore& settings) {
    std::string folder = settings.ReadString(kLastFolderKey, {});
    return FolderExists(folder) ? folder : std::string();
}

void RememberFolderOf(SettingsStore& settings, const std::string& path) {
    // "cfg.cvx" is relative and is ignored; the remembered folder stays as it was.
    if (!IsAbsolute(path)) {
        return;
    }
    const std::string folder = FolderOfFile(path);
    // Written only when it changes: each write reaches the disk.
    if (settings.ReadString(kLastFolderKey, {}) != folder) {
        settings.WriteString(kLastFolderKey, folder);
    }
}

}  // namespace tessera
