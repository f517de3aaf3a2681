#pragma once
// Reading the file a user picked in an open dialog, for Load and Import alike.

#include <string>

#include "platform/FileIo.h"

namespace tessera {

// The start of the chosen file, up to the longest image. A pipe, socket or device is refused
// before it is opened, since reading one could block the window for good.
FileRead ReadChosenFile(const std::string& path);

// The stop message when the chosen file cannot be read: the file, the system's reason, and that
// the configuration in memory stayed as it was.
std::string CannotReadChosenFileMessage(const std::string& path, const std::string& reason);

}  // namespace tessera
