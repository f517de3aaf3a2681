#include "app/logic/ChosenFile.h"

#include <filesystem>
#include <system_error>

#include "common/Messages.h"
#include "image/ConfigFile.h"

namespace tessera {

FileRead ReadChosenFile(const std::string& path) {
    // Only files and folders reach the read, which names its own reasons for those.
    std::error_code ignored;
    const auto type = std::filesystem::status(path, ignored).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::directory &&
        type != std::filesystem::file_type::not_found) {
        FileRead refused;
        refused.error = msg::kNotAFile;
        return refused;
    }
    return ReadFilePrefix(path, kFileReadLimit);
}

std::string CannotReadChosenFileMessage(const std::string& path, const std::string& reason) {
    return std::string(msg::kCannotRead) + "\n" + path + "\n\n" + reason + ".\n" +
           msg::kLoadNothingChanged;
}

}  // namespace tessera
