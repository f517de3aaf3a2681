#pragma once
// Reading and writing configuration files with the operating system's own reasons on failure.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/SaveTestHooks.h"

namespace tessera {

struct FileRead {
    bool ok = false;
    std::vector<std::uint8_t> bytes;  // at most the limit asked for
    std::uint64_t fileSize = 0;       // the whole file's length
    std::string error;                // the OS reason when !ok
};

// Reads at most `limit` bytes from the start of the file. Only a regular file is read: a folder,
// pipe, device or socket is refused by what it is, before anything could block on it.
FileRead ReadFilePrefix(const std::string& path, std::size_t limit);

struct FileWrite {
    bool ok = false;
    std::string error;         // when !ok: what stopped it, naming the file or folder at fault
    bool oldFileKept = false;  // a regular file stood at the path, and stands there unchanged
    // When ok: what of the old file's extended attributes (ACLs among them) the new one could
    // not keep, and why; empty when it kept them all.
    std::string notKept;
};

// Writes `bytes` to a new file beside `path`'s and gives it that name only once it is complete
// and on disk, so an existing file is replaced only by a whole one and nothing else is left.
// Only a regular file is replaced, and only one the user may write; a link's target is replaced
// or, when missing, created; the old file's permission bits are kept, and its owner and group
// where the system allows, and its extended attributes (ACLs among them) as far as the file
// system holds them. Hard links to the old file keep the old contents.
FileWrite WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                              const SaveTestHooks& hooks = {});

// What WriteFileAtomically would refuse before it writes anything (the target, and whether its
// folder takes a new file), for commands that should not start long work for nothing.
FileWrite CheckSaveTarget(const std::string& path);

// Whether two paths name one file after their links: the same existing file, or the same name
// in the same folder for a file still to be made. Paths that cannot be judged are not the same.
bool SameFile(const std::string& first, const std::string& second);

// Whether a folder stands at `path` (after links) that can be listed.
bool FolderExists(const std::string& path);

}  // namespace tessera
