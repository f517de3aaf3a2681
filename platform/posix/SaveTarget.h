#pragma once
// Where a save's bytes go: the file a path names after its links, judged before anything is made.

#include <sys/stat.h>

#include <string>

namespace tessera {

// What a file of this mode is, in words: "a regular file", "a folder", "a named pipe", ...
const char* KindOf(mode_t mode);

// Why a path may not be read or written as a configuration file; empty for a regular file.
std::string NotARegularFile(mode_t mode);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);
// The last part of a path: the name within its folder.
std::string NameOf(const std::string& path);

struct SaveTarget {
    std::string error;   // why nothing may be saved there; empty when a save may go ahead
    std::string path;    // the name to give the new file: the path after its links
    std::string folder;  // where that name lives, and so where the new file is made
    bool exists = false;
    struct stat old {};  // the file being replaced, when it exists
};

// Follows `path`'s links to the name a save replaces or creates (a dangling link's target is
// created), and refuses what a save must not touch: a link loop, anything but a regular file,
// a file the user may not write, a folder that is not there.
SaveTarget ResolveSaveTarget(const std::string& path);

// The system's reason for a new file that cannot be made in `folder`, in words naming it.
std::string FolderRefusal(const std::string& folder, int error);

}  // namespace tessera
