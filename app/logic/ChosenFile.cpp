/*
 * Reads at most kFileReadLimit bytes of the picked file through ReadFilePrefix, and builds the
 * stop message shown when that read fails.
 */
#include "app/logic/ChosenFile.h"

#include "common/Messages.h"
#include "image/ConfigFile.h"

namespace tessera {

FileRead ReadChosenFile(const std::string& path) {
    return ReadFilePrefix(path, kFileReadLimit);
}

std::string CannotReadChosenFileMessage(const std::string& path, const std::string& reason) {
    return std::string(msg::kCannotRead) + "\n" + path + "\n\n" + reason + ".\n" +
           msg::kLoadNothingChanged;
}

}  // namespace tessera
