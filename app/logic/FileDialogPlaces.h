#pragma once
// Where the file dialogs open and what name Save offers: the folder of the last file loaded,
// saved or imported, kept between runs, and the name of the configuration in memory.

#include <string>

#include "platform/SettingsStore.h"

namespace tessera {

// The folder the file dialogs open in, as a UTF-8 path.
inline constexpr const char* kLastFolderKey = "files/lastFolder";
// What the save dialog adds to a name typed without a suffix.
inline constexpr const char* kConfigurationSuffix = ".cvx";

// The last part of a path, and the folder before it ("" when the path names none). Split by
// hand, since std::filesystem reads a narrow name in the ANSI code page on Windows and would
// mangle UTF-8.
std::string FileNameOf(const std::string& path);
std::string FolderOfFile(const std::string& path);

// The name Save offers for the configuration known as `name` (the file it was loaded from or
// saved to, or the model a download came from); empty when there is none. A name without a
// suffix gets ".cvx", as the dialog would give it.
std::string SuggestedFileName(const std::string& name);

// The remembered folder while it still exists; otherwise "", the dialog's own default.
std::string DialogFolder(const SettingsStore& settings);
// `path` was loaded, saved or imported: the next dialog opens in its folder. A path that does not
// say where it is from the root (a relative one from the command line) is not remembered.
void RememberFolderOf(SettingsStore& settings, const std::string& path);

}  // namespace tessera
