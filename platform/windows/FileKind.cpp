/*
 * Tells a regular disk file from a folder, character device, pipe or unknown kind, giving a reason
 * for refusing anything but the first.
 */
#include "platform/windows/FileKind.h"

#include <cerrno>
#include <cstring>

#include "common/Messages.h"

namespace tessera {

std::string NotARegularFile(HANDLE handle) {
    switch (::GetFileType(handle)) {
        case FILE_TYPE_DISK: {
            BY_HANDLE_FILE_INFORMATION info{};
            // A disk handle may be a folder opened with backup semantics; only its directory
            // attribute tells, and when that lookup fails the handle passes as a file.
            if (::GetFileInformationByHandle(handle, &info) != 0 &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                return std::strerror(EISDIR);  // as the other systems say it
            }
            return {};
        }
        case FILE_TYPE_CHAR:
            return std::string(msg::kNotAFile) + " (" + msg::kKindCharacterDevice + ")";
        case FILE_TYPE_PIPE:
            return std::string(msg::kNotAFile) + " (" + msg::kKindFifo + ")";
        default:
            return std::string(msg::kNotAFile) + " (" + msg::kKindUnknown + ")";
    }
}

}  // namespace tessera
