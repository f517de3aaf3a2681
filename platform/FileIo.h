#pragma once
// Reading and writing configuration files with the operating system's own reasons on failure.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessera {

struct FileRead {
    bool ok = false;
    std::vector<std::uint8_t> bytes;  // at most the limit asked for
    std::uint64_t fileSize = 0;       // the whole file's length
    std::string error;                // the OS reason when !ok
};

// Reads at most `limit` bytes from the start of the file.
FileRead ReadFilePrefix(const std::string& path, std::size_t limit);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so an existing file is replaced only by a complete one. Returns the OS reason on
// failure, empty on success. An existing file's permission bits are kept, a file the user may
// not write is refused as a plain open would refuse it, and a symlink's target is replaced.
std::string WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tessera
