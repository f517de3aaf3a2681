#pragma once
// What a new file takes over from the file it replaces, as `cp -a` keeps it.

#include <sys/stat.h>

#include <string>

namespace tessera {

// Gives the open new file `fd` the old file's owner and group where the system allows, its
// permission bits, and its extended attributes, POSIX ACLs among them. Returns 0, or the system's
// error for the permission bits (a save must not go on without them). Attributes that cannot be
// kept do not stop the save: `notKept` then names them, with the system's reason.
int KeepAttributes(int fd, const std::string& oldPath, const struct stat& old,
                   std::string& notKept);

}  // namespace tessera
