#pragma once
// Loading a configuration file as the editor's Load does, with messages for a terminal.

#include <optional>
#include <string>

#include "image/ConfigFile.h"

namespace tessera::cli {

struct LoadedFile {
    JudgedFile judged;
    std::uint64_t fileSize = 0;
};

// Reads and judges `path`. When it cannot be read, prints the reason on stderr and returns
// nothing; otherwise returns the judgement, whatever its outcome.
std::optional<LoadedFile> ReadAndJudge(const std::string& path);

// Writes `bytes` as Save does; prints the reason on stderr and returns false on failure.
bool SaveFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether SaveFile could write `path`, judged without writing it; prints the reason if not.
bool CanSave(const std::string& path);

}  // namespace tessera::cli
